#include "steps/step_recorder.h"

#include "model/grid.h"
#include "steps/options.h"
#include "steps/step_file.h"
#include "steps/step_run.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void StepRecorder::Start(const QString& file, ReadAs readAs, const Grid& loaded)
{
    m_file = file;
    m_readAs = readAs;
    m_columns.assign(static_cast<std::size_t>(loaded.ColCount()), {});
    for (int c = 0; c < loaded.ColCount(); ++c) {
        m_columns[static_cast<std::size_t>(c)].header = RecordedHeader(loaded, c);
    }
    m_commands = 0;
    m_steps.clear();
}

QString StepRecorder::ColumnValue(const QString& text) const
{
    bool ok = false;
    const int column = text.trimmed().toInt(&ok);
    if (!ok || column < 0 || static_cast<std::size_t>(column) >= m_columns.size()) {
        return text; // as typed: it fails again where it failed, or names no column
    }
    const Column& named = m_columns[static_cast<std::size_t>(column)];
    if (named.command > 0) {
        return u"%1=@%2"_s.arg(column).arg(named.command) +
               (named.appended > 1 ? u".%1"_s.arg(named.appended) : QString());
    }
    const QString header = named.header.startsWith(u'@') ? u'@' + named.header : named.header;
    return u"%1=%2"_s.arg(column).arg(header);
}

void StepRecorder::CommandDone(const Command& command, const FieldTexts& fields,
                               const QStringList& values)
{
    Recorded step{command.title, {}, {}};
    for (const FieldId id : command.reads) {
        const Field& field = FieldOf(id);
        step.lines +=
            QStringList{field.option, field.column ? ColumnValue(fields[id]) : fields[id]};
    }
    if (command.marked == Marked::Columns) {
        // One line a column, each named by its header: the columns between
        // them may differ in the next feed.
        const QString range = values.value(0);
        const qsizetype dash = range.indexOf(u'-', 1);
        const int left = (dash < 0 ? range : range.left(dash)).toInt();
        const int right = dash < 0 ? left : range.mid(dash + 1).toInt();
        for (int k = left; k <= right && static_cast<std::size_t>(left) < m_columns.size(); ++k) {
            step.lines += QStringList{command.option, ColumnValue(QString::number(left))};
            if (m_columns.size() > 1) {
                m_columns.erase(m_columns.begin() + left);
            }
            ++m_commands;
        }
    } else {
        QStringList line{command.option};
        if (command.marked == Marked::Cell) {
            line += ColumnValue(values.value(0));
            line += values.value(1);
        } else {
            line += values;
        }
        step.lines += line;
        ++m_commands;
        for (int k = 1; k <= command.appends; ++k) {
            m_columns.push_back({{}, m_commands, k});
        }
    }
    m_steps.push_back(std::move(step));
}

void StepRecorder::NotSaved(const QString& title, const QString& whyNot)
{
    m_steps.push_back({title, {}, whyNot});
}

QString StepRecorder::FileText(const QString& program, const QString& stepsPath,
                               const QString& date, const ExportShape& shape) const
{
    const QString feed = QDir::toNativeSeparators(m_file);
    const QString steps = QDir::toNativeSeparators(stepsPath);
    const QString name = QFileInfo(stepsPath).completeBaseName();
    QString text;
    text += u"# Arbeitsschritte des %1\n"_s.arg(program);
    text += u"# aufgenommen auf %1 am %2\n"_s.arg(feed, date);
    text += u"#\n# Jede Nacht um 3 Uhr, Linux (crontab -e):\n"_s;
    text += u"#   0 3 * * * /usr/bin/tabulonconverter-batch --ausgabe EXPORTORDNER --schritte "_s +
            StepLine({stepsPath}) + u' ' + StepLine({m_file}) + u'\n';
    text += u"# Jede Nacht um 3 Uhr, Windows (Eingabeaufforderung):\n"_s;
    text +=
        uR"(#   schtasks /Create /SC DAILY /ST 03:00 /TN "Tabulonconverter %1" /TR "\"C:\Program Files\Tabulonconverter\tabulonconverter-batch.exe\" --ausgabe EXPORTORDNER --schritte \"%2\" \"%3\"")"_s
            .arg(name, steps, feed) +
        u'\n';
    text += u"#\n# Eine Spalte steht mit ihrer Überschrift (9=Preis) oder mit dem Schritt, der\n"
            "# sie angehängt hat (9=@4): so findet sie der Lauf auch, wenn der Lieferant\n"
            "# Spalten einfügt oder umstellt.\n\n"_s;
    if (m_readAs == ReadAs::Utf8) {
        text += u"--utf8\n"_s;
    } else if (m_readAs == ReadAs::Ansi) {
        text += u"--ansi\n"_s;
    }
    int number = 0;
    for (const Recorded& step : m_steps) {
        if (step.lines.isEmpty()) {
            continue;
        }
        text += u"\n# %1. %2\n"_s.arg(++number).arg(step.title);
        for (const QStringList& line : step.lines) {
            text += StepLine(line) + u'\n';
        }
    }
    text += u"\n# Export\n"_s;
    if (shape.split) {
        text += StepLine({FieldOf(FieldId::SplitLines).option, shape.splitLines}) + u'\n';
    }
    if (shape.filtered) {
        text += u"--export-gefiltert\n"_s;
    }
    return text;
}

} // namespace tabulon
