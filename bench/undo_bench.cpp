// Times undo and redo on a big table and measures what the history holds.
//
//   QT_QPA_PLATFORM=offscreen undo_bench FEED.csv
//
// Loads the feed as "Laden" does, runs "DB erweitern", "Konvertiere",
// "Clean Bildspalte", "Clean Preisspalte" and "Tagge Daten" (gen_feed.py's
// columns: 4 product_name, 6 merchant_category, 8 search_price, 15
// alternate_image), then takes five steps back and does them again, each
// timed from the menu item to the repainted window. It prints the process's memory after the load
// and at the end, and the text of the columns the commands changed or added: the history should
// cost that and little more.

#include "bench_support.h"
#include "model/grid.h"
#include "ui/message_boxes.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

class QuietBoxes final : public MessageBoxes {
public:
    void ShowNotice(QWidget*, const QString&) override {}
    void ShowError(QWidget*, const QString& text) override
    {
        std::printf("error: %s\n", qPrintable(text));
    }
    bool Ask(QWidget*, const QString& text, const QString&, const QString&) override
    {
        std::printf("question: %s\n", qPrintable(text));
        return false;
    }
};

double ColumnMiB(const Grid& grid, int col)
{
    std::size_t bytes = 0;
    grid.ForEachCell(col, [&bytes](int, std::string_view cell) {
        bytes += cell.size();
        return true;
    });
    return static_cast<double>(bytes) / (1 << 20);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: undo_bench FEED.csv\n");
        return 2;
    }
    QTemporaryDir dir;
    QuietBoxes boxes;
    TForm1::Options options;
    options.appDir = dir.path() + u'/';
    options.boxes = &boxes;
    TForm1 form(options);
    form.resize(1280, 800);
    form.show();
    const double load = bench::Seconds([&] { form.LoadFile(QString::fromLocal8Bit(argv[1])); });
    const long afterLoad = bench::StatusKiB("VmRSS:");
    const int columns = form.StringGrid1().ColCount();
    std::printf("load %.2f s: %d rows x %d columns, process %.0f MiB\n", load,
                form.StringGrid1().RowCount(), columns, afterLoad / 1024.0);

    const auto set = [&form](const char* name, const QString& text) {
        form.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    };
    set("Edit4", u"6"_s);
    set("Edit9", u"15"_s);
    set("Edit10", u"8"_s);
    set("Edit7", u"4"_s);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"DB erweitern", [&] { form.Button2Click(); }},
        {"Konvertiere", [&] { form.Button3Click(); }},
        {"Clean Bildspalte", [&] { form.Button10Click(); }},
        {"Clean Preisspalte", [&] { form.Button12Click(); }},
        {"Tagge Daten", [&] { form.Button7Click(); }},
    };
    for (const auto& [name, click] : commands) {
        std::printf("%-18s %.2f s\n", name, bench::Seconds(click));
    }
    const long afterCommands = bench::StatusKiB("VmRSS:");

    double changed = 0;
    for (const int col : {6, 15, 8}) {
        changed += ColumnMiB(form.StringGrid1(), col);
    }
    for (int col = columns; col < form.StringGrid1().ColCount(); ++col) {
        changed += ColumnMiB(form.StringGrid1(), col);
    }

    double slowest = 0;
    for (int k = 0; k < 5; ++k) {
        const double s = bench::Seconds([&] {
            form.Undo();
            form.repaint(); // to the table on screen
        });
        slowest = std::max(slowest, s);
        std::printf("undo %d   %.3f s\n", k + 1, s);
    }
    for (int k = 0; k < 5; ++k) {
        const double s = bench::Seconds([&] {
            form.Redo();
            form.repaint();
        });
        slowest = std::max(slowest, s);
        std::printf("redo %d   %.3f s\n", k + 1, s);
    }
    const long atEnd = bench::StatusKiB("VmRSS:");
    const double limit = (afterLoad / 1024.0 + changed) * 1.10;
    std::printf("slowest undo or redo: %.3f s (target < 0.2 s)\n", slowest);
    std::printf("process: after the load %.0f MiB, after the commands %.0f MiB, after undo and "
                "redo %.0f MiB\n",
                afterLoad / 1024.0, afterCommands / 1024.0, atEnd / 1024.0);
    std::printf("text of the changed and added columns %.0f MiB; limit (load + that) x 1.1 = %.0f "
                "MiB: %s\n",
                changed, limit, atEnd / 1024.0 <= limit ? "met" : "NOT met");
    return 0;
}
