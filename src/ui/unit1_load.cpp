// TForm1: loading a product list: "Laden", a file dropped onto the window or named on its command
// line.

#include "ui/unit1.h"

#include "csv/feed_file.h"
#include "ui/window_titles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void TForm1::Button1Click()
{
    // The page is switched before the file is chosen, so it stays in front even if the choice is
    // cancelled.
    m_pageControl1->setCurrentIndex(0);
    const QString path = m_chooseFile(this);
    if (!path.isEmpty()) {
        LoadFile(path);
    }
}

void TForm1::LoadFile(const QString& path)
{
    ImportOptions options;
    options.readAs = SettingsChosen().readAs;
    options.separator = m_session.separator.isEmpty()
                            ? ';'
                            : static_cast<char>(m_session.separator.front().toLatin1());
    // A workbook of several sheets, an archive of several lists: the user
    // chooses one first, and the steps saved later name it.
    FeedContents contents;
    if (MayHoldSeveral(path)) {
        m_runs.Run(u"Öffne Datei ..."_s,
                   [&](const Progress&) { contents = InspectFeedFile(path); });
    }
    FeedChoice choice;
    const QString file = QFileInfo(path).fileName();
    if (contents.sheets.size() > 1) {
        choice.sheet = m_chooseItem(
            this, u"Blatt wählen"_s,
            u"Die Arbeitsmappe %1 hat mehrere Blätter. Welches soll geladen werden?"_s.arg(file),
            contents.sheets);
        if (choice.sheet.isEmpty()) {
            return;
        }
    } else if (contents.entries.size() > 1) {
        choice.entry = m_chooseItem(
            this, u"Datei wählen"_s,
            u"Das ZIP-Archiv %1 enthält mehrere Dateien. Welche soll geladen werden?"_s.arg(file),
            contents.entries);
        if (choice.entry.isEmpty()) {
            return;
        }
    }
    // The new table is made and its widths fitted on a thread of its own; the
    // window keeps the old one until the new one is complete.
    QString loadedStatus;
    QStringList byteLines;
    const bool loadedAll = RunOnCopy(
        u"Lade Datei ..."_s, u"Laden"_s, {Change::NewTable, Change::None, true},
        [&](Session& next, WindowView& view, const Progress& progress) {
            options.progress = progress;
            std::optional<ImportResult> loaded = ImportFeedFile(path, options, choice);
            if (!loaded) {
                return false;
            }
            loadedStatus = LoadedStatus(*loaded, choice.sheet);
            byteLines.clear();
            for (const ImportResult::QuoteWarning& warning : loaded->byteWarnings) {
                byteLines += QuoteWarningLine(warning);
            }
            next.loadWarnings.clear();
            for (const ImportResult::QuoteWarning& warning : loaded->quoteWarnings) {
                next.loadWarnings.push_back(
                    {warning, std::string(loaded->table.CellUtf8(warning.column, warning.row))});
            }
            next.loaded = std::move(loaded->table);
            view.loaded = {};
            next.steps.Start(QFileInfo(path).absoluteFilePath(), options.readAs, next.loaded,
                             choice);
            next.separator = QString(QLatin1Char(loaded->separator));
            next.columnCount = QString::number(loaded->columnCount);
            view.title = StatusTitle(next.loaded.RowCount());
            return true;
        });
    statusBar()->showMessage(loadedAll ? loadedStatus
                                       : u"Laden abgebrochen; die Tabelle ist, wie sie war."_s);
    if (!loadedAll) {
        return;
    }
    m_feedFolder = QFileInfo(path).absolutePath();
    // A stray quote swallowed rows: where, in the status bar and a notice.
    if (!m_session.loadWarnings.empty()) {
        QStringList lines;
        for (const Session::LoadWarning& kept : m_session.loadWarnings) {
            lines += QuoteWarningLine(kept.warning);
        }
        statusBar()->showMessage(loadedStatus + u"; "_s + lines.front());
        m_boxes->ShowNotice(this, u"Die Datei %1 hat ein Anführungszeichen, das nicht dort "
                                  "geschlossen wird, wo die Zeile endet:\n"_s.arg(file) +
                                      lines.join(u'\n'));
    }
    // Bytes that are no UTF-8 in a UTF-8 file: where, and how they were read.
    if (!byteLines.isEmpty()) {
        statusBar()->showMessage(loadedStatus + u"; "_s + byteLines.front());
        m_boxes->ShowNotice(this, ByteWarningsNotice(file) + u'\n' + byteLines.join(u'\n'));
    }
}

// Accepts exactly one local file. Qt sends a drop only after an accepted drag, which is why
// dropEvent may take the first URL without testing the list.
void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString path = event->mimeData()->urls().front().toLocalFile();
    event->acceptProposedAction();
    OpenFile(path);
}

// The common way in for a dropped file and one named on the command line; it shows the first page
// and loads within RunCommand.
void TForm1::OpenFile(const QString& path)
{
    RunCommand([this, &path] {
        m_pageControl1->setCurrentIndex(0);
        LoadFile(path);
    });
}

void TForm1::OpenArguments(const QStringList& arguments)
{
    // The first argument is the program itself. Of "prog a.csv b.csv" only a.csv is opened;
    // without a file nothing happens.
    const QStringList files = arguments.mid(1);
    if (!files.isEmpty() && !files.front().isEmpty()) {
        OpenFile(files.front());
    }
}

} // namespace tabulon
