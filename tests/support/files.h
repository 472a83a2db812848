#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

// The bytes of a file, or "<fehlt>" when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

// Writes a file a test hands to the program; a file that cannot be written
// fails the test that needs it.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}
