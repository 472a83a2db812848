#include "grid_text.h"
#include "test_window.h"
#include "ui/grid_view.h"

#include "csv/feed_file.h"
#include "session/session_steps.h"
#include "steps/command_line.h"

#include <QAction>
#include <QStatusBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QString kSample = QStringLiteral(TABULON_SAMPLE_FEED);

// What a run of a command leaves: both tables and the lines it reported.
struct Outcome {
    std::vector<QStringList> loaded;
    std::vector<QStringList> filtered;
    QStringList lines;
};

// A command with the fields typed before it, and the column it works on
// when it works on the marked columns (the window marks it, the batch names
// it).
struct Case {
    const char* name;
    CommandId command;
    std::vector<std::pair<FieldId, QString>> fields;
    int markedColumn = -1;
};

Outcome ThroughTheWindow(const Case& c)
{
    TestWindow w([] { return 0u; });
    TForm1& form = *w.form;
    w.chosen = kSample;
    Click(form, "Button1");
    for (const auto& [id, text] : c.fields) {
        Type(form, FieldOf(id).windowName, text);
    }
    if (c.markedColumn >= 0) {
        form.StringGrid1View().MoveCurrent(c.markedColumn, 1);
        form.findChild<GridView*>(u"StringGrid1"_s)->ShowGridState();
    }
    Click(form, CommandOf(c.command).windowName);
    if (!w.boxes.errors.isEmpty()) {
        qWarning() << w.boxes.errors;
    }
    // The report goes to the status bar (and into a notice when the command
    // changed nothing), a command's notice into a notice.
    const QString report = form.statusBar()->currentMessage();
    QStringList lines = {report};
    for (const QString& notice : w.boxes.notices) {
        if (notice != report) {
            lines += notice;
        }
    }
    return {TableTexts(form.StringGrid1()), TableTexts(form.StringGrid2()), lines};
}

Outcome ThroughTheBatch(const Case& c)
{
    QStringList args;
    for (const auto& [id, text] : c.fields) {
        args += {FieldOf(id).option, text};
    }
    args += CommandOf(c.command).option;
    if (c.markedColumn >= 0) {
        args += QString::number(c.markedColumn);
    }
    args += kSample;
    CommandLine line;
    ParseOptions(args, line);
    ImportOptions options;
    Session session;
    session.loaded = ImportFeedFile(kSample, options)->table;
    session.steps.Start(kSample, options.readAs, session.loaded);
    FieldTexts fields;
    QStringList lines;
    const bool completed = RunSessionSteps(
        session, line.steps, fields, kSample, [] { return 0u; },
        [&lines](const QString& notice) { lines += notice; }, {});
    if (!completed) {
        lines += u"abgebrochen"_s;
    }
    return {TableTexts(session.loaded), TableTexts(session.filtered), lines};
}

} // namespace

class OnePathTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A click and the batch reach a command by one runner: the same fields
    // and the same command give the same tables and the same report.
    void aCommandDoesTheSameInTheWindowAndInTheBatch()
    {
        const Case cases[] = {
            {"a change", CommandId::ConvertCategories, {{FieldId::CategoryColumn, u"3"_s}}},
            {"a change of prices", CommandId::CleanPrices, {{FieldId::PriceColumn, u"4"_s}}},
            {"columns appended", CommandId::AddShopLinks, {}},
            {"tags", CommandId::Tag, {{FieldId::NameColumn, u"1"_s}}},
            {"marked columns deleted", CommandId::DeleteColumns, {}, 2},
            {"a filter", CommandId::FilterRows, {{FieldId::Start, u"2"_s}, {FieldId::End, u"9"_s}}},
            {"nothing changed",
             CommandId::ReplaceCategory,
             {{FieldId::CategoryColumn, u"3"_s},
              {FieldId::Category, u"Gibt es nicht"_s},
              {FieldId::NewName, u"Neu"_s}}},
        };
        for (const Case& c : cases) {
            const Outcome window = ThroughTheWindow(c);
            const Outcome batch = ThroughTheBatch(c);
            QVERIFY2(window.loaded == batch.loaded, c.name);
            QVERIFY2(window.filtered == batch.filtered, c.name);
            QVERIFY2(!window.lines.front().isEmpty(), c.name);
            if (window.lines != batch.lines) {
                qWarning() << c.name << window.lines << batch.lines;
            }
            QCOMPARE(window.lines, batch.lines);
        }
        // The cases cover what the runner tells apart.
        const Outcome filter = ThroughTheBatch(cases[5]);
        QVERIFY(filter.filtered.size() > 1 && filter.filtered.size() < filter.loaded.size());
        QVERIFY(ThroughTheBatch(cases[6]).lines.front().contains(u"keine Zelle geändert"_s));
    }

    // An edit typed into a table is a change of the session like every
    // other: one step of the history, seen by the next command, undone.
    void anEditInPlaceIsOneStepOfTheHistory()
    {
        TestWindow w;
        TForm1& form = *w.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        w.chosen = kSample;
        Click(form, "Button1");
        const std::vector<QStringList> loaded = TableTexts(form.StringGrid1());
        auto* view = form.findChild<GridView*>(u"StringGrid1"_s);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 3)); // grid row 1, the categories
        QTest::keyClick(view, Qt::Key_F2);                 // the cell's editor, as on Windows
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor != nullptr && editor != view);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, u"Garten>Grill"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its text over queued
        QCOMPARE(form.StringGrid1().Cells(3, 1), u"Garten>Grill"_s);
        QCOMPARE(view->model()->data(view->model()->index(0, 3)).toString(), u"Garten>Grill"_s);
        QAction* undo = Item(form, "Rueckgaengig1");
        QCOMPARE(Shown(undo->text()), u"Rückgängig: Zelle bearbeiten"_s);

        Type(form, "Edit4", u"3"_s);
        Click(form, "Button3"); // Konvertiere works on the edited cell
        QCOMPARE(form.StringGrid1().Cells(3, 1), u"Garten|Grill"_s);
        undo->trigger();
        QCOMPARE(form.StringGrid1().Cells(3, 1), u"Garten>Grill"_s);
        QCOMPARE(Shown(undo->text()), u"Rückgängig: Zelle bearbeiten"_s);
        undo->trigger();
        QVERIFY(TableTexts(form.StringGrid1()) == loaded);
        QCOMPARE(Shown(undo->text()), u"Rückgängig: Laden"_s);

        // An edit of the filtered data changes that table alone.
        Type(form, "Start", u"1"_s);
        Type(form, "Schluss", u"3"_s);
        Click(form, "Button14");
        auto* filteredView = form.findChild<GridView*>(u"StringGrid2"_s);
        QVERIFY(filteredView->model()->setData(filteredView->model()->index(1, 1), u"Neu"_s));
        QCOMPARE(form.StringGrid2().Cells(1, 2), u"Neu"_s);
        QVERIFY(TableTexts(form.StringGrid1()) == loaded);
        QCOMPARE(Shown(undo->text()), u"Rückgängig: Zelle bearbeiten"_s);
        undo->trigger();
        QCOMPARE(form.StringGrid2().Cells(1, 2), loaded[2][1]);
    }
};

QTEST_MAIN(OnePathTest)
#include "one_path_test.moc"
