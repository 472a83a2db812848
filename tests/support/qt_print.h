/*
 * Prints Qt strings quoted; GoogleTest finds these overloads by argument-dependent lookup, so they
 * share the global namespace with Qt's types.
 */
#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

#include <QStringList>

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    // Quotes keep an empty entry visible: [""] differs from [].
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    }
    *os << ']';
}
