// Times what a user feels on a big table: painting the loaded table while it
// scrolls (page by page, line by line, jumps of the thumb, sideways) and an
// edit in place, from opening the editor to the changed cell on screen.
//
//   QT_QPA_PLATFORM=offscreen scroll_bench FEED.csv [--commands-only]
//
// The feed is loaded as the window loads it ("Laden" with "UTF-8"). Each
// frame is one scroll step and a full repaint of the table's viewport in a
// window of 1280 x 800; a screen at 60 Hz shows a frame every 16.7 ms, so
// frames above that would stutter.
//
// Then it clicks every column command and both filters as a user would and
// times each click to its end: the copy, the command, the width fitting and
// the views taking the change (gen_feed.py's columns: 4 product_name, 6
// merchant_category, 8 search_price, 15 alternate_image).

#include "bench_support.h"
#include "ui/grid_view.h"
#include "ui/message_boxes.h"
#include "ui/unit1.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

class PrintedBoxes final : public MessageBoxes {
public:
    void ShowNotice(QWidget*, const QString& text) override
    {
        std::printf("notice: %s\n", qPrintable(text));
    }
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

double Milliseconds(const std::function<void()>& work)
{
    return 1000 * bench::Seconds(work);
}

void Report(const char* name, std::vector<double> frames)
{
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double share) {
        return frames[static_cast<std::size_t>(share * (frames.size() - 1))];
    };
    const auto slow =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.7; });
    std::printf(
        "%-26s %4zu frames: median %6.2f ms, p95 %6.2f ms, max %6.2f ms, over 16.7 ms: %td\n", name,
        frames.size(), at(0.5), at(0.95), frames.back(), slow);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scroll_bench FEED.csv\n");
        return 2;
    }
    QTemporaryDir dir;
    PrintedBoxes boxes;
    TForm1::Options options;
    options.appDir = dir.path() + u'/';
    options.boxes = &boxes;
    TForm1 form(options);
    form.resize(1280, 800);
    form.show();
    form.findChild<QRadioButton*>(u"RadioButton1"_s)->setChecked(true);
    const double loadMs = Milliseconds(
        [&] { form.RunCommand([&] { form.LoadFile(QString::fromLocal8Bit(argv[1])); }); });
    QApplication::processEvents();
    std::printf("loaded %d rows x %d columns in %.2f s (with the width fitting)\n",
                form.StringGrid1().RowCount(), form.StringGrid1().ColCount(), loadMs / 1000);

    auto* view = form.findChild<GridView*>(u"StringGrid1"_s);
    QScrollBar* vertical = view->verticalScrollBar();
    QScrollBar* horizontal = view->horizontalScrollBar();
    const auto frame = [&](const std::function<void()>& step) {
        return Milliseconds([&] {
            step();
            QApplication::processEvents();
            view->viewport()->repaint();
        });
    };
    frame([] {}); // the first paint sets up the fonts
    const bool commandsOnly = argc > 2 && std::string(argv[2]) == "--commands-only";

    std::vector<double> frames;
    if (!commandsOnly) {
        for (int i = 0; i < 300; ++i) {
            frames.push_back(
                frame([&] { vertical->triggerAction(QAbstractSlider::SliderPageStepAdd); }));
        }
        Report("page down", frames);
        frames.clear();
        for (int i = 0; i < 300; ++i) {
            frames.push_back(frame([&] {
                for (int k = 0; k < 3; ++k) { // one notch of a mouse wheel
                    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                }
            }));
        }
        Report("wheel down", frames);
        frames.clear();
        QRandomGenerator random(7);
        for (int i = 0; i < 300; ++i) {
            frames.push_back(
                frame([&] { vertical->setValue(random.bounded(vertical->maximum() + 1)); }));
        }
        Report("thumb jumps", frames);
        frames.clear();
        vertical->setValue(vertical->maximum());
        for (int i = 0; i < 300; ++i) {
            frames.push_back(
                frame([&] { vertical->triggerAction(QAbstractSlider::SliderPageStepSub); }));
        }
        Report("page up from the end", frames);
        frames.clear();
        for (int i = 0; i < 100; ++i) {
            frames.push_back(frame([&] {
                horizontal->triggerAction(i % 20 < 10 ? QAbstractSlider::SliderPageStepAdd
                                                      : QAbstractSlider::SliderPageStepSub);
            }));
        }
        Report("page right and left", frames);
    }

    // An edit in place in the middle of the table: the editor opens, the new
    // text is typed and Enter puts it into the grid and onto the screen.
    const int row = form.StringGrid1().RowCount() / 2;
    const QModelIndex index = view->model()->index(row - 1, 4);
    view->scrollTo(index);
    view->setCurrentIndex(index);
    frame([] {});
    QLineEdit* editor = nullptr;
    const double openMs = frame([&] {
        view->edit(index);
        editor = view->viewport()->findChild<QLineEdit*>();
    });
    if (editor == nullptr) {
        std::printf("error: no editor opened\n");
        return 1;
    }
    editor->setText(u"Neuer Produktname"_s);
    const double commitMs = frame([&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
    });
    const bool changed = form.StringGrid1().Cells(4, row) == u"Neuer Produktname"_s;
    std::printf("edit in place, row %d: editor open %.2f ms, Enter to the new text on screen %.2f "
                "ms (%s)\n",
                row, openMs, commitMs, changed ? "cell changed" : "CELL NOT CHANGED");

    const auto field = [&form](const char* name, const QString& text) {
        form.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    };
    field("Edit4", u"6"_s);
    field("Edit5", u">"_s);
    field("Edit8", u"schuhe"_s);
    field("Edit12", u"Stiefel"_s);
    field("Edit9", u"15"_s);
    field("Edit10", u"8"_s);
    field("Edit11", u"4"_s);
    field("Edit7", u"4"_s);
    field("Start", u"2"_s);
    field("Schluss", QString::number(form.StringGrid1().RowCount()));
    // The filters first, on the table as loaded.
    const double rangeMs = frame([&] { form.findChild<QPushButton*>(u"Button14"_s)->click(); });
    std::printf("%-26s %7.3f s, click to the repainted table\n", "Filter (2 bis Ende)",
                rangeMs / 1000);
    view->setCurrentIndex(view->model()->index(0, 5)); // a brand
    const double filterMs =
        frame([&] { form.findChild<QAction*>(u"nachmarkierterZelle1"_s)->trigger(); });
    std::printf("%-26s %7.3f s, click to the repainted table (%s)\n", "nach markierter Zelle",
                filterMs / 1000, qPrintable(form.windowTitle()));
    const std::pair<const char*, const char*> buttons[] = {
        {"Button3", "Konvertiere"},     {"Button15", "austauschen"},
        {"Button10", "Clean (Bilder)"}, {"Button12", "Clean (Preis)"},
        {"Button13", "Clonen"},         {"Button9", "Spalte hinzufügen"},
        {"Button2", "DB erweitern"},    {"Button7", "Tagge Daten"},
    };
    for (const auto& [name, caption] : buttons) {
        const double ms =
            frame([&] { form.findChild<QPushButton*>(QString::fromLatin1(name))->click(); });
        std::printf("%-26s %7.3f s, click to the repainted table\n", caption, ms / 1000);
    }
    return changed ? 0 : 1;
}
