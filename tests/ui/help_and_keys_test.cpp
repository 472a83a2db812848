// The "Hilfe" menu (the guide names every command, the "Über" box the
// version), a file handed to the window on its command line, and the
// keyboard as on Windows: Tab through every control, Enter on a button.
#include "commands/command_table.h"
#include "test_window.h"
#include "ui/category_panel.h"
#include "ui/grid_view.h"
#include "ui/help_windows.h"
#include "version.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWheelEvent>

#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// The path is set by the build: TABULON_SAMPLE_FEED must expand to a string literal, because
// QStringLiteral takes nothing else. The counts below rest on this feed having 40 products, so the
// loaded table has 41 rows with its header.
const QString kSample = QStringLiteral(TABULON_SAMPLE_FEED);

} // namespace

// QTest runs each private slot as a test of its own. Each builds a fresh TestWindow, so no test
// sees the table, the files or the messages of another, and they can be run singly. The window is
// driven by key events and by object names; `chosen` and `stepsToSave` are set before the command
// that needs them, and `boxes` is read afterwards.
class HelpAndKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theGuideNamesEveryCommand()
    {
        TestWindow w;
        w.form->show();
        // Qt matches a shortcut such as F1 only in the active window, so the key must not be sent
        // before the window has become active.
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        QTest::keyClick(w.form.get(), Qt::Key_F1);
        GuideWindow* guide = w.form->Guide();
        QVERIFY(guide != nullptr);
        QVERIFY(guide->isVisible());
        const QString text = guide->Text()->toPlainText();
        QVERIFY(text.contains(u"Anleitung"_s));
        // The check walks the command table itself. A command added there without its caption and
        // title in the guide fails here, and the message is the missing text.
        for (const Command& command : Commands()) {
            QVERIFY2(text.contains(command.caption), qPrintable(command.caption));
            QVERIFY2(text.contains(command.title), qPrintable(command.title));
        }
        // These words do not come from the command table and are listed by hand. The doubled
        // quotes around abc are part of the text the guide shows, not an escape.
        for (const QString& word : {u"Export für:"_s, u"Prüfen"_s, u"Arbeitsschritte speichern"_s,
                                    u"Listenindex überschreitet das Maximum (99)"_s,
                                    u"''abc'' ist kein gültiger Integer-Wert"_s}) {
            QVERIFY2(text.contains(word), qPrintable(word));
        }
        // The pictures are built in with the text.
        QVERIFY(!guide->Text()
                     ->document()
                     ->resource(QTextDocument::ImageResource, QUrl(u"linux.png"_s))
                     .isNull());
    }

    void theAboutBoxTellsTheVersions()
    {
        TestWindow w;
        Trigger(*w.form, "UeberTabulonconverter1");
        // Trigger has returned by now while the box is still visible, so the command must open it
        // without waiting for it to be closed. A blocking box would hang the test.
        auto* about = w.form->findChild<AboutDialog*>();
        QVERIFY(about != nullptr);
        QVERIFY(about->isVisible());
        const QString text = about->findChild<QLabel*>(u"UeberText"_s)->text();
        QVERIFY(text.contains(u"Tabulonconverter "_s + QString::fromLatin1(kVersion)));
        QVERIFY(text.contains(u"MIT"_s));
        // qVersion() gives the version of the Qt library loaded at run time, which can differ from
        // the one the program was built with. The box has to show the former.
        QVERIFY(text.contains(QString::fromLatin1(qVersion())));
        QVERIFY(about->findChild<QPushButton*>(u"UeberQt"_s) != nullptr);
        // Enter closes it with "OK", not Qt's own box.
        QVERIFY(about->findChild<QPushButton*>(u"UeberOk"_s)->isDefault());
        // A push button in a dialog is autoDefault unless told otherwise, and would then take over
        // Enter as soon as it has the focus. That is why being the default is not enough for "OK":
        // the other button must have it switched off.
        QVERIFY(!about->findChild<QPushButton*>(u"UeberQt"_s)->autoDefault());
#if defined(Q_OS_WIN)
        QVERIFY(text.contains(u"siehe LICENSE.txt"_s));
#endif
    }

    void aFileNamedOnTheCommandLineIsLoaded()
    {
        TestWindow w;
        // The name lies in the test's own folder and no file is written for it, so opening it must
        // fail on every machine.
        const QString missing = w.dir.filePath(u"fehlt.csv"_s);
        // As in QCoreApplication::arguments(), the first entry is the program's name and the file
        // comes second.
        w.form->OpenArguments({u"tabulonconverter"_s, missing});
        QCOMPARE(w.boxes.errors,
                 QStringList({u"Datei %1 kann nicht geöffnet werden. Datei oder Verzeichnis nicht "
                              "gefunden."_s.arg(QDir::toNativeSeparators(missing))}));
        w.form->OpenArguments({u"tabulonconverter"_s}); // no file: nothing happens
        // The list of errors keeps growing within a test. A count that is still 1 after this call
        // and after the next means that neither added a message.
        QCOMPARE(w.boxes.errors.size(), 1);
        w.form->OpenArguments({u"tabulonconverter"_s, kSample});
        QCOMPARE(w.boxes.errors.size(), 1);
        QVERIFY(w.form->windowTitle().endsWith(u"40 Elemente geladen ..."_s));
        // Loading from the command line is an undo step like "Laden" from the menu. Shown() gives
        // the text without the & that marks the item's letter.
        QCOMPARE(Shown(Item(*w.form, "Rueckgaengig1")->text()), u"Rückgängig: Laden"_s);
    }

    void tabVisitsEveryControlOnceAndLeavesTheTables()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // Tab passes over hidden widgets, so the controls of a closed panel would drop out of the
        // round and out of the checks below.
        for (CategoryPanel* panel : form.findChildren<CategoryPanel*>()) {
            panel->SetOpen(true);
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* pages = form.findChild<QTabWidget*>(u"PageControl1"_s);
        for (const int page : {0, 1}) {
            pages->setCurrentIndex(page);
            QWidget* first = form.findChild<QPushButton*>(u"Button1"_s);
            first->setFocus();
            std::map<QWidget*, int> visits;
            QWidget* at = first;
            // The round should end at the first button. The limit turns a focus that circles
            // elsewhere, or is stuck in one control, into a failed comparison after 200 keys
            // instead of an endless loop.
            for (int step = 0; step < 200; ++step) {
                // Counted before the key is sent: the first button gets its 1 as the start, and
                // coming back to it leaves the loop before it is counted again.
                ++visits[at];
                QTest::keyClick(at, Qt::Key_Tab);
                at = QApplication::focusWidget();
                if (at == first) {
                    break;
                }
            }
            QCOMPARE(at, first);
            // Every stop is a control a user sees and uses.
            for (const auto& [widget, count] : visits) {
                // The focus must not rest on a mere container such as a scroll area. A new kind of
                // control that takes Tab has to be added to this list.
                const bool control = qobject_cast<QLineEdit*>(widget) != nullptr ||
                                     qobject_cast<QAbstractButton*>(widget) != nullptr ||
                                     qobject_cast<QComboBox*>(widget) != nullptr ||
                                     qobject_cast<GridView*>(widget) != nullptr ||
                                     qobject_cast<QTabBar*>(widget) != nullptr;
                QVERIFY2(control && widget->isVisible(),
                         qPrintable(widget->objectName() + u' ' +
                                    QString::fromLatin1(widget->metaObject()->className())));
            }
            // visits[widget] creates a 0 for a widget that was not reached, so the same comparison
            // catches a control left out and one visited twice. QVERIFY2 returns from the lambda
            // alone: the test is marked as failed, but the loops below go on.
            const auto once = [&](QWidget* widget) {
                QVERIFY2(visits[widget] == 1, qPrintable(widget->objectName()));
            };
            for (QLineEdit* field : form.findChildren<QLineEdit*>()) {
                // The fields of the page that is not shown are children of the form too. They are
                // invisible now and get their turn in the other round.
                if (field->isVisible()) {
                    once(field);
                }
            }
            for (QPushButton* button : form.findChildren<QPushButton*>()) {
                if (button->isVisible()) {
                    once(button);
                }
            }
            once(form.findChild<GridView*>(page == 0 ? u"StringGrid1"_s : u"StringGrid2"_s));
            // Back the other way: one step out of the table again.
            QWidget* table =
                form.findChild<GridView*>(page == 0 ? u"StringGrid1"_s : u"StringGrid2"_s);
            // A table that kept Backtab for moving between its cells would still have the focus
            // after the key.
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Backtab);
            QVERIFY(QApplication::focusWidget() != table);
        }
    }

    void enterClicksTheFocusedButton()
    {
        TestWindow w;
        // The answer to the file question of "Laden" has to be in place before the click on
        // Button1.
        w.chosen = kSample;
        Click(*w.form, "Button1");
        const int columns = w.form->StringGrid1().ColCount();
        auto* button = w.form->findChild<QPushButton*>(u"Button2"_s); // DB erweitern
        // Without the open panel Button2 is not visible, and a hidden button cannot take the
        // keyboard focus.
        w.form->findChild<CategoryPanel*>(u"CategoryPanel1"_s)->SetOpen(true);
        w.form->show();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(w.form->StringGrid1().ColCount(), columns + 2);
        // Return and the Enter of the number block are two different keys in Qt, so both are
        // tried. Each click adds two columns: with n at the start the table has n + 2, then n + 4.
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(w.form->StringGrid1().ColCount(), columns + 4);
    }

    // The wheel over a closed list that has not the focus scrolls the panel
    // and leaves the choice; given the focus, the list takes the wheel.
    void theWheelOverAClosedListScrollsThePanel()
    {
        TestWindow w;
        // The low window makes the open panels higher than their room. Without a scroll range the
        // wheel could move nothing, which is what the check of bar->maximum() guards.
        w.form->resize(900, 420);
        for (const char* panel : {"CategoryPanel1", "CategoryPanel2", "CategoryPanel3"}) {
            if (auto* open = w.form->findChild<CategoryPanel*>(QString::fromLatin1(panel))) {
                open->SetOpen(true);
            }
        }
        w.form->show();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        auto* list = w.form->findChild<QComboBox*>(u"ComboBox1"_s); // "Export für:"
        QVERIFY(list != nullptr);
        QScrollArea* area = nullptr;
        // The scroll area is found by climbing from the list to its parents, so the test depends
        // neither on its name nor on how deep the list sits in it.
        for (QWidget* up = list->parentWidget(); up != nullptr && area == nullptr;
             up = up->parentWidget()) {
            area = qobject_cast<QScrollArea*>(up);
        }
        QVERIFY(area != nullptr);
        QScrollBar* bar = area->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the panels must need scrolling here");
        // From the lower end there is room for the wheel to scroll up. At value 0 a step up would
        // change nothing.
        bar->setValue(bar->maximum());
        const int before = bar->value();
        const auto wheel = [list](int steps) {
            const QPointF at(list->width() / 2.0, list->height() / 2.0);
            // One notch of a usual wheel is an angle of 120; a positive one turns up, a negative
            // one down. sendEvent delivers at once, so the event may live on the stack.
            QWheelEvent event(at, list->mapToGlobal(at), {}, {0, 120 * steps}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list, &event);
        };
        list->clearFocus();
        wheel(1);
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(bar->value() < before);
        list->setFocus();
        // One notch down with the focus: the list goes from entry 0 to entry 1.
        wheel(-1);
        QCOMPARE(list->currentIndex(), 1);
    }

    // The menus as on Windows: Alt and the underlined letter opens each,
    // every item has its letter, F10 and Alt alone go to the menu bar, and
    // the shortcuts run their commands.
    void theMenusOpenByTheirLettersAndTheShortcutsRun()
    {
        TestWindow w;
        TForm1& form = *w.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QMenuBar* bar = form.menuBar();
        // Keyed by the title without its &. A menu that is new or renamed fails at the lookup
        // below until its letter is entered here.
        const std::map<QString, Qt::Key> menus = {{u"Programm"_s, Qt::Key_P},
                                                  {u"Bearbeiten"_s, Qt::Key_B},
                                                  {u"Datei"_s, Qt::Key_D},
                                                  {u"Hilfe"_s, Qt::Key_H}};
        for (QAction* menu : bar->actions()) {
            const QString title = Shown(menu->text());
            QVERIFY2(menus.contains(title), qPrintable(title));
            QVERIFY(menu->text().startsWith(u'&'));
            // Every item of it has a letter of its own there.
            QSet<QChar> letters;
            for (QAction* item : menu->menu()->actions()) {
                if (item->isSeparator()) {
                    continue;
                }
                // The letter is the character after the first &. An & at the very end marks
                // nothing, hence the check that one more character follows. Letters are compared
                // in lower case, as the key does not tell the case either.
                const qsizetype at = item->text().indexOf(u'&');
                QVERIFY2(at >= 0 && at + 1 < item->text().size(), qPrintable(item->text()));
                const QChar letter = item->text()[at + 1].toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(item->text()));
                letters.insert(letter);
            }
            QTest::keyClick(&form, menus.at(title), Qt::AltModifier);
            // The menu may appear only after further events have been handled, so the check is
            // repeated until it holds or the time is up.
            QTRY_VERIFY2(menu->menu()->isVisible(), qPrintable(title));
            // The first Escape is for the open menu, the second for the menu bar, which can stay
            // active after its menu has closed. The next letter has to start from the window
            // again.
            QTest::keyClick(menu->menu(), Qt::Key_Escape);
            QTest::keyClick(bar, Qt::Key_Escape);
            QTRY_VERIFY(!menu->menu()->isVisible());
        }
        // F10: the first menu.
        QTest::keyClick(&form, Qt::Key_F10);
        QTRY_COMPARE(bar->activeAction(), bar->actions().front());
        QMenu* first = bar->actions().front()->menu();
        QTRY_VERIFY(first->isVisible());
        QTest::keyClick(first, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!first->isVisible());
        // The menu was a window of its own. The form must be the active one again before the keys
        // that follow.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Alt alone: the menu bar, its first menu marked.
        form.findChild<GridView*>(u"StringGrid1"_s)->setFocus();
        // Press and release are sent separately with nothing in between. Any other key while Alt
        // is down would make it a shortcut instead of a step to the menu bar.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
        QTRY_COMPARE(bar->activeAction(), bar->actions().front());
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(bar->activeAction() == nullptr);

        // Strg+O loads, Strg+S exports all data, Strg+Umschalt+S saves the steps.
        form.findChild<GridView*>(u"StringGrid1"_s)->setFocus();
        w.chosen = kSample;
        QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
        // 40 products and the header row.
        QCOMPARE(form.StringGrid1().RowCount(), 41);
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(QFileInfo::exists(QDir(w.dir.path()).filePath(u"export/export.csv"_s)));
        w.stepsToSave = w.dir.filePath(u"tastatur.schritte"_s);
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(QFileInfo::exists(w.stepsToSave));
        // Alt and a button's underlined letter clicks it: no letter twice
        // among the buttons, none of a menu's.
        QSet<QChar> letters = {u'p', u'b', u'd', u'h'};
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            const qsizetype at = button->text().indexOf(u'&');
            // Buttons without a letter, and those whose object name does not begin with "Button",
            // are left out of the comparison.
            if (at < 0 || button->objectName().isEmpty() ||
                !button->objectName().startsWith(u"Button"_s)) {
                continue;
            }
            const QChar letter = button->text()[at + 1].toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(button->text()));
            letters.insert(letter);
        }
        for (const Command& command : Commands()) {
            // A command without a window name has no button in the window to look at.
            if (command.windowName == nullptr) {
                continue;
            }
            auto* button = form.findChild<QPushButton*>(QString::fromLatin1(command.windowName));
            QVERIFY2(button->text().contains(u'&'), command.windowName);
            QCOMPARE(Shown(button->text()), command.caption);
        }
        // Counted after the sample was loaded by Strg+O, since that replaced the table.
        const int columns = form.StringGrid1().ColCount();
        form.findChild<CategoryPanel*>(u"CategoryPanel1"_s)->SetOpen(true);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(form.findChild<QPushButton*>(u"Button2"_s)->isVisible());
        QTest::keyClick(&form, Qt::Key_W, Qt::AltModifier);       // DB er&weitern
        QTRY_COMPARE(form.StringGrid1().ColCount(), columns + 2); // the click shows, then runs
        // Each shortcut stands beside its item.
        QCOMPARE(Item(form, "Laden1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(Item(form, "ArbeitsschritteAnwenden1")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    }
};

QTEST_MAIN(HelpAndKeysTest)
#include "help_and_keys_test.moc"
