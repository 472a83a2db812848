// The window's controls: panels, fields, buttons and menus. Each has a fixed
// place and size, so that every control stands where the users of the tool
// are used to find it, whatever the font; the names are those the tests and
// screen readers use.

#include "ui/category_panel.h"
#include "ui/grid_view.h"
#include "ui/panel_list.h"
#include "ui/unit1.h"

#include "steps/settings_table.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Names and places a control and returns the same pointer, so that a new widget can be made,
// placed and stored in one expression. For the four types with a text the width is a minimum: a
// label given 45 whose text needs 60 becomes 60 wide. The type is that of the pointer, decided at
// compile time, and the text must be set before the call because the size hint depends on it.
template <class Widget>
Widget* Place(Widget* widget, const char* name, int x, int y, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    // Texts keep their full length where the font on this system is wider.
    if constexpr (std::is_same_v<Widget, QLabel> || std::is_same_v<Widget, QCheckBox> ||
                  std::is_same_v<Widget, QRadioButton> || std::is_same_v<Widget, QPushButton>) {
        width = std::max(width, widget->sizeHint().width());
    }
    widget->setGeometry(x, y, width, height);
    return widget;
}

// With a buddy the label names that field for screen readers, and a letter underlined in its text
// would move the focus there. The buddy must exist first, which is why the panels make each field
// before its caption.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
              int height, QWidget* buddy = nullptr)
{
    auto* label = Place(new QLabel(text, parent), name, x, y, width, height);
    if (buddy != nullptr) {
        label->setBuddy(buddy);
    }
    return label;
}

// The menu bar as on Windows in every style: Alt alone goes to it, and
// its underlined letters show.
class MenuBarStyle final : public QProxyStyle {
public:
    // Answers just the two menu hints itself; any other hint goes to the style behind it, so the
    // look of the menu bar stays that of the application.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation || hint == SH_UnderlineShortcut) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QAction* Item(QMenu* menu, const QString& caption, const char* name)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y,
                    int width, int height)
{
    return Place(new QPushButton(caption, parent), name, x, y, width, height);
}

} // namespace

// Connects the click to the form's RunCommand, which gets the handler as a function to call. A
// handler wired this way runs inside RunCommand and not straight from the signal. The form is the
// connection's context, so the connection ends with it.
void TForm1::Wire(QPushButton* button, void (TForm1::*handler)())
{
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

// The same path for a menu item, so a button and an item given the same handler behave alike, as
// Button1 and Laden1 do.
void TForm1::Wire(QAction* action, void (TForm1::*handler)())
{
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

// Makes the edit with the default text, window name and accessible name of the field table and
// keeps it in m_fields under its id. MakeColumnName reads that entry, so it must be called after
// this for the same field.
QLineEdit* TForm1::MakeField(QWidget* parent, FieldId id, int x, int y, int width, int height)
{
    const Field& field = FieldOf(id);
    auto* edit =
        Place(new QLineEdit(field.defaultText, parent), field.windowName, x, y, width, height);
    edit->setAccessibleName(field.label);
    m_fields[static_cast<std::size_t>(id)] = edit;
    return edit;
}

// Makes the kind of control the settings table asks for. A setting of kind None gets no control:
// the result is null and m_settings is left as it was, so a caller that uses the result must know
// the kind.
QWidget* TForm1::MakeSetting(QWidget* parent, SettingId id, int x, int y, int width, int height)
{
    const Setting& setting = SettingOf(id);
    QWidget* control = nullptr;
    switch (setting.control) {
    case Setting::Control::CheckBox:
        control = new QCheckBox(setting.caption, parent);
        break;
    case Setting::Control::RadioButton:
        control = new QRadioButton(setting.caption, parent);
        break;
    case Setting::Control::List: {
        auto* list = new PanelList(parent);
        for (qsizetype k = 0; k < setting.choices.size(); ++k) {
            // Captions are optional: with three choices and two captions the third item shows its
            // choice. The data is the choice itself in each case, and that is what SettingsChosen
            // reads back.
            list->addItem(setting.choiceCaptions.value(k, setting.choices[k]), setting.choices[k]);
        }
        control = list;
        break;
    }
    case Setting::Control::None:
        return nullptr;
    }
    m_settings[static_cast<std::size_t>(id)] = control;
    return Place(control, setting.windowName, x, y, width, height);
}

// Builds the command line from the controls, in the order of the settings table. A setting without
// a control has a null entry; both casts then give null and it adds nothing.
CommandLine TForm1::SettingsChosen() const
{
    CommandLine line;
    for (const Setting& setting : Settings()) {
        const QWidget* control = m_settings[static_cast<std::size_t>(setting.id)];
        // Check boxes and radio buttons share this base class. An unticked one adds nothing, which
        // stands for its being left out.
        if (const auto* tick = qobject_cast<const QAbstractButton*>(control)) {
            if (tick->isChecked()) {
                setting.apply(line, {});
            }
        } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
            // A list is applied even when its first item is chosen, unlike an unticked box.
            setting.apply(line, {list->currentData().toString()});
        }
    }
    return line;
}

// The way back from SettingsChosen: sets the controls from a command line, limited to the settings
// that are saved with the export.
void TForm1::ShowExportSettings(const CommandLine& line)
{
    // The load's settings stay: the steps were applied to the table as it
    // was loaded. What the steps do not give is as the batch has it then:
    // not ticked, the first of a list.
    for (const Setting& setting : Settings()) {
        QWidget* control = m_settings[static_cast<std::size_t>(setting.id)];
        if (control == nullptr || setting.saved != Setting::Saved::WithExport) {
            continue;
        }
        const std::optional<QStringList> values = setting.given(line);
        if (auto* tick = qobject_cast<QAbstractButton*>(control)) {
            // For a box it counts only that the setting is given; the values in it are not looked
            // at.
            tick->setChecked(values.has_value());
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // The choice is found by its data, not by its caption. A value the list does not hold
            // gives index -1, which leaves nothing chosen.
            list->setCurrentIndex(values ? list->findData(values->value(0)) : 0);
        }
    }
    // The key column is a field and not a setting, so the loop above does not reach it. Without a
    // step that names it, it goes back to its default, or the key of the work before would stay.
    if (std::ranges::none_of(line.steps, [](const Step& step) {
            return step.field != nullptr && step.field->id == FieldId::KeyColumn;
        })) {
        SetField(FieldId::KeyColumn, FieldOf(FieldId::KeyColumn).defaultText);
    }
}

// The list counterpart of MakeField, for a field with fixed choices. It is kept in m_choiceFields
// and not in m_fields, so MakeColumnName cannot be used for such a field.
QComboBox* TForm1::MakeChoice(QWidget* parent, FieldId id, int x, int y, int width, int height)
{
    const Field& field = FieldOf(id);
    auto* list = Place(new PanelList(parent), field.windowName, x, y, width, height);
    for (qsizetype k = 0; k < field.choices.size(); ++k) {
        list->addItem(field.choiceCaptions.value(k, field.choices[k]), field.choices[k]);
    }
    // The default is looked up by data, so it must be written as in the choices and not as in the
    // captions.
    list->setCurrentIndex(list->findData(field.defaultText));
    list->setAccessibleName(field.label);
    m_choiceFields[static_cast<std::size_t>(id)] = list;
    return list;
}

// Makes the list whose chosen item becomes the command's value: ClickCommand looks it up in
// m_commandLists when the command's mark is a list. Such a command needs its list before its
// button can be clicked.
QComboBox* TForm1::MakeCommandList(QWidget* parent, CommandId id, int x, int y, int width,
                                   int height)
{
    const Command& command = CommandOf(id);
    auto* list = Place(new PanelList(parent), "", x, y, width, height);
    // The name is derived from the command's button: a window name of Button19 gives Button19Form.
    list->setObjectName(QString::fromLatin1(command.windowName) + u"Form"_s);
    for (qsizetype k = 0; k < command.choices.size(); ++k) {
        list->addItem(command.choiceCaptions.value(k, command.choices[k]), command.choices[k]);
    }
    list->setAccessibleName(command.title + u": Form"_s);
    m_commandLists[id] = list;
    return list;
}

// Makes the label that ShowColumnName fills. It starts empty and is filled by the next change of
// the field's text or by ShowColumnNames.
QLabel* TForm1::MakeColumnName(QWidget* parent, FieldId id, int x, int y, int width)
{
    // Not widened to its text: a long header is cut short with "…" (the
    // whole header is its tooltip), so it never runs into a button.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(FieldOf(id).windowName) + u"Spalte"_s);
    // Set directly because Place would widen a label to its text; ShowColumnName cuts the header
    // to this width.
    label->setGeometry(x, y, width, 13 + 4);
    m_columnNames[static_cast<std::size_t>(id)] = label;
    // The field's edit is the sender, so MakeField must have run for this id; with a null entry
    // nothing would be connected and the label would not follow the typing.
    connect(m_fields[static_cast<std::size_t>(id)], &QLineEdit::textChanged, this,
            [this, id] { ShowColumnName(id); });
    return label;
}

// Makes a command's button from the command table and wires its handler. With alignRight the right
// edge stays where x and width put it, for buttons that stand at the edge of the panel.
QPushButton* TForm1::MakeButton(QWidget* parent, CommandId id, void (TForm1::*handler)(), int x,
                                int y, int width, int height, bool alignRight)
{
    const Command& command = CommandOf(id);
    QPushButton* button = Button(parent, command.windowName, command.caption, x, y, width, height);
    // Place may have made the button wider than asked. With x 164, width 53 and a real width of 70
    // it moves to 147, and its right edge stays at 217.
    if (alignRight && button->width() > width) { // widened to its text: to the left
        button->move(x + width - button->width(), y);
    }
    // Screen readers read the caption by default, so a name is set only where the title says
    // something else.
    if (command.title != command.caption) {
        button->setAccessibleName(command.title);
    }
    Wire(button, handler);
    return button;
}

void TForm1::BuildMenus()
{
    // Every menu and item has its underlined letter (Alt and the letter, as
    // on Windows); Alt alone and F10 go to the menu bar.
    auto* menuStyle = new MenuBarStyle;
    // A widget does not take ownership of the style it is given, so the menu bar is made its
    // parent and deletes it.
    menuStyle->setParent(menuBar());
    menuBar()->setStyle(menuStyle);
    QMenu* programm1 = menuBar()->addMenu(u"&Programm"_s);
    programm1->setObjectName(u"Programm1"_s);
    QAction* beenden1 = Item(programm1, u"&Beenden"_s, "Beenden1");
    beenden1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // Connected directly and not through Wire, so closing does not pass through RunCommand; the
    // two items under Hilfe are connected the same way.
    connect(beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);

    QMenu* bearbeiten1 = menuBar()->addMenu(u"&Bearbeiten"_s);
    bearbeiten1->setObjectName(u"Bearbeiten1"_s);
    m_rueckgaengig1 = Item(bearbeiten1, u"&Rückgängig"_s, "Rueckgaengig1");
    m_rueckgaengig1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Wire(m_rueckgaengig1, &TForm1::Undo);
    m_wiederholen1 = Item(bearbeiten1, u"&Wiederholen"_s, "Wiederholen1");
    // Both key combinations redo; the menu shows the first one.
    m_wiederholen1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    Wire(m_wiederholen1, &TForm1::Redo);
    bearbeiten1->addSeparator();
    bearbeiten1->addMenu(ColumnUseMenu());

    QMenu* datei1 = menuBar()->addMenu(u"&Datei"_s);
    datei1->setObjectName(u"Datei1"_s);
    QAction* laden1 = Item(datei1, u"&Laden …"_s, "Laden1");
    laden1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Wire(laden1, &TForm1::Button1Click);
    QMenu* speichern1 = datei1->addMenu(u"&Speichern"_s);
    speichern1->setObjectName(u"Speichern1"_s);
    QAction* alleDaten1 = Item(speichern1, u"&alle Daten"_s, "alleDaten1");
    alleDaten1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Wire(alleDaten1, &TForm1::alleDaten1Click);
    const Setting& filtered = SettingOf(SettingId::ExportFiltered);
    // Caption and name come from the settings table, and the sign put in front underlines the
    // caption's first letter. A new caption there changes the letter here, which must stay unique
    // in this submenu.
    Wire(Item(speichern1, u"&"_s + filtered.caption, filtered.windowName),
         &TForm1::gefilterteDaten1Click);
    Wire(Item(datei1, u"Export&ordner wählen …"_s, "ExportordnerWaehlen1"),
         &TForm1::ExportordnerWaehlen1Click);
    datei1->addSeparator();
    QAction* saveSteps =
        Item(datei1, u"Arbeitsschritte s&peichern …"_s, "ArbeitsschritteSpeichern1");
    saveSteps->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Wire(saveSteps, &TForm1::ArbeitsschritteSpeichern1Click);
    QAction* applySteps =
        Item(datei1, u"Arbeitsschritte a&nwenden …"_s, "ArbeitsschritteAnwenden1");
    applySteps->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    Wire(applySteps, &TForm1::ArbeitsschritteAnwenden1Click);

    QMenu* hilfe1 = menuBar()->addMenu(u"&Hilfe"_s);
    hilfe1->setObjectName(u"Hilfe1"_s);
    QAction* anleitung1 = Item(hilfe1, u"&Anleitung"_s, "Anleitung1");
    anleitung1->setShortcut(QKeySequence(Qt::Key_F1));
    // Without this the key would work only while the main window is the active one.
    anleitung1->setShortcutContext(Qt::ApplicationShortcut);
    connect(anleitung1, &QAction::triggered, this, &TForm1::Anleitung1Click);
    connect(Item(hilfe1, u"Ü&ber Tabulonconverter"_s, "UeberTabulonconverter1"),
            &QAction::triggered, this, &TForm1::UeberTabulonconverter1Click);

    // F10 opens the first menu, as on Windows.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(u"F10"_s);
    // The focus goes to the menu bar before its first menu is activated, so that the arrow keys
    // work in it from there. value(0) gives null instead of failing if the bar has no menus.
    connect(f10, &QShortcut::activated, this, [this] {
        menuBar()->setFocus(Qt::MenuBarFocusReason);
        menuBar()->setActiveAction(menuBar()->actions().value(0));
    });
}

// Makes the menu at the first call and returns the same one afterwards, so BuildMenus and
// BuildPopupMenu may call it in either order and its items are connected only once.
QMenu* TForm1::ColumnUseMenu()
{
    if (m_spalteVerwendenAls1 != nullptr) {
        return m_spalteVerwendenAls1; // one menu, in "Bearbeiten" and in the popup menu
    }
    m_spalteVerwendenAls1 = new QMenu(u"Spalte &verwenden als"_s, this);
    m_spalteVerwendenAls1->setObjectName(u"SpalteVerwendenAls1"_s);
    // The entry that opens a submenu is an action of its own, so it gets a name besides the
    // menu's.
    m_spalteVerwendenAls1->menuAction()->setObjectName(u"SpalteVerwendenAls1Action"_s);
    const std::pair<FieldId, QString> uses[] = {
        {FieldId::NameColumn, u"P&roduktname - Spalte"_s},
        {FieldId::CategoryColumn, u"&Kategorie-Spalte"_s},
        {FieldId::ImageColumn, u"&Bildspalte"_s},
        {FieldId::PriceColumn, u"&Preisspalte"_s},
        {FieldId::CloneColumn, u"Spalte zum &Clonen"_s},
        {FieldId::GroupColumn, u"&Gruppenspalte"_s},
    };
    for (const auto& use : uses) {
        // Copied into a local for the lambda, which is called long after the array and the loop
        // variable are gone.
        const FieldId id = use.first;
        QAction* item = m_spalteVerwendenAls1->addAction(use.second);
        item->setObjectName(u"Als"_s + QString::fromLatin1(FieldOf(id).windowName));
        // Wire takes handlers without an argument; this one needs the field's id and is therefore
        // connected by hand.
        connect(item, &QAction::triggered, this, [this, id] { SpalteVerwendenAls1Click(id); });
    }
    m_spalteVerwendenAls1->addSeparator();
    Wire(Item(m_spalteVerwendenAls1, u"&Attribut (Filter im Shop)"_s, "AlsAttribut1"),
         &TForm1::AlsAttribut1Click);
    return m_spalteVerwendenAls1;
}

// Connects the menu to both table views, so it must run after BuildPanel2, which makes them.
void TForm1::BuildPopupMenu()
{
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(u"PopupMenu1"_s);
    Wire(Item(m_popupMenu1, u"markierte Spalte &entfernen"_s, "markierteSpalteentfernen1"),
         &TForm1::markierteSpalteentfernen1Click);
    QMenu* filter1 = m_popupMenu1->addMenu(u"&Filter"_s);
    filter1->setObjectName(u"Filter1"_s);
    filter1->menuAction()->setObjectName(u"Filter1Action"_s);
    Wire(Item(filter1, u"nach &markierter Zelle"_s, "nachmarkierterZelle1"),
         &TForm1::nachmarkierterZelle1Click);
    Wire(Item(filter1, u"&zurück setzen / Original"_s, "zurcksetzenOriginal1"),
         &TForm1::zurcksetzenOriginal1Click);
    Wire(Item(m_popupMenu1, u"Tabelle &speichern"_s, "abellespeichern1"),
         &TForm1::abellespeichern1Click);
    m_popupMenu1->addSeparator();
    m_popupMenu1->addMenu(ColumnUseMenu());

    // One menu for both tables; its items always work on the loaded data.
    for (GridView* view : {m_gridView1, m_gridView2}) {
        // The position is a global one, as popup expects. popup returns at once, and the chosen
        // item's own connection does the work.
        connect(view, &GridView::MenuRequested, m_popupMenu1,
                [this](const QPoint& globalPos) { m_popupMenu1->popup(globalPos); });
    }
}

// Makes the panel column on the left and the two tables in tabs on the right. The order matters at
// the end: GiveMnemonics looks buttons up by name and finds only those the four panel builders
// have made. The form is the panel's parent, so its search reaches them.
QWidget* TForm1::BuildPanel2()
{
    auto* panel2 = new QFrame(this);
    panel2->setObjectName(u"Panel2"_s);
    panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel2->setLineWidth(1);
    auto* layout = new QHBoxLayout(panel2);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);

    auto* group = new CategoryPanelGroup(panel2);
    group->setObjectName(u"CategoryPanelGroup1"_s);
    CategoryPanel* laden = group->AddPanel(u"Laden"_s, 113, true);
    laden->setObjectName(u"Laden"_s);
    laden->Header()->setAccessibleName(u"Bereich Laden"_s); // "Laden" names the button in it
    CategoryPanel* gestaltung = group->AddPanel(u"Gestaltungsoptionen"_s, 227, false);
    gestaltung->setObjectName(u"CategoryPanel1"_s);
    CategoryPanel* kategorien = group->AddPanel(u"Kategorien"_s, 302, false);
    kategorien->setObjectName(u"CategoryPanel2"_s);
    CategoryPanel* tabelle = group->AddPanel(u"Tabelle und Daten"_s, 690, false);
    tabelle->setObjectName(u"Tabelle"_s);
    BuildLadenPanel(laden);
    BuildGestaltungPanel(gestaltung);
    BuildKategorienPanel(kategorien);
    BuildTabellePanel(tabelle);
    layout->addWidget(group);

    m_pageControl1 = new QTabWidget(panel2);
    m_pageControl1->setObjectName(u"PageControl1"_s);
    // Both views are made without a parent; addTab below hands them to the tab widget, which then
    // owns them.
    m_gridView1 = new GridView(m_session.loaded);
    m_gridView1->setObjectName(u"StringGrid1"_s);
    m_gridView1->setAccessibleName(u"Original-Daten"_s);
    m_gridView2 = new GridView(m_session.filtered);
    m_gridView2->setObjectName(u"StringGrid2"_s);
    m_gridView2->setAccessibleName(u"gefilterte Daten"_s);
    for (const Table table : {Table::Loaded, Table::Filtered}) {
        GridView* view = table == Table::Loaded ? m_gridView1 : m_gridView2;
        // The table is captured by value, so an edit in either view reaches EditCell with the
        // table it was made in.
        view->GridModel().SetEdit([this, table](int col, int row, const QString& text) {
            EditCell(table, col, row, text);
        });
    }
    // The order is relied on elsewhere: the column commands take index 1 as the filtered table and
    // any other index as the loaded one.
    m_pageControl1->addTab(m_gridView1, u"Original-Daten"_s);
    m_pageControl1->addTab(m_gridView2, u"gefilterte Daten"_s);
    m_pageControl1->tabBar()->setObjectName(u"PageControl1Tabs"_s);
    // The stretch of 1 gives the tables the spare width when the window grows.
    layout->addWidget(m_pageControl1, 1);
    GiveMnemonics();
    return panel2;
}

// Replaces the captions by ones with an underlined letter: "DB er&weitern" makes Alt+W click
// Button2. The texts here win over those the buttons were made with, so a caption changed in the
// command table must be changed here too.
void TForm1::GiveMnemonics()
{
    // Alt and the underlined letter clicks each command's button, as on
    // Windows; no letter twice, none of the menus' (P, B, D, H).
    const std::pair<const char*, QString> letters[] = {
        {"Button1", u"&Laden"_s},
        {"Button2", u"DB er&weitern"_s},
        {"Button7", u"&Tagge Daten"_s},
        {"Button3", u"&Konvertiere"_s},
        {"Button9", u"Spalte hin&zufügen"_s},
        {"Button15", u"&austauschen"_s},
        {"Button20", u"Kategorien zu&ordnen …"_s},
        {"Button16", u"P&rüfen"_s},
        {"Button8", u"&markierte Spalte löschen"_s},
        {"Button10", u"&Clean"_s},
        {"Button12", u"Cl&ean"_s},
        {"Button17", u"Bildadresse da&vor"_s},
        {"Button18", u"Prei&s umrechnen"_s},
        {"Button13", u"Clo&nen"_s},
        {"Button14", u"&Filter"_s},
        {"Button19", u"Var&ianten"_s},
        {"RadioButton1", u"UTF-&8"_s},
    };
    for (const auto& [name, caption] : letters) {
        // A name without a button is skipped silently, so a renamed button would lose its letter
        // without any error.
        if (auto* button = findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            button->setText(caption);
        }
    }
    // The panels Laden and Kategorien keep headers without a letter; L and K already belong to the
    // buttons Button1 and Button3.
    for (const auto& [name, caption] : {std::pair{"CategoryPanel1", u"&Gestaltungsoptionen"_s},
                                        std::pair{"Tabelle", u"Tabelle &und Daten"_s}}) {
        if (auto* panel = findChild<CategoryPanel*>(QString::fromLatin1(name))) {
            panel->Header()->setText(caption);
        }
    }
}

void TForm1::BuildLadenPanel(CategoryPanel* panel)
{
    QWidget* p = panel->Client();
    // A button group is exclusive by default, so it needs no further setting.
    auto* group = new QButtonGroup(this); // one group: choosing one clears the other
    // MakeSetting returns a plain QWidget, so the cast holds only while the settings table lists
    // both encodings as radio buttons.
    group->addButton(static_cast<QRadioButton*>(MakeSetting(p, SettingId::Utf8, 15, 9, 48, 17)));
    group->addButton(static_cast<QRadioButton*>(MakeSetting(p, SettingId::Ansi, 15, 24, 48, 17)));
    Wire(Button(p, "Button1", u"Laden"_s, 104, 5, 75, 25), &TForm1::Button1Click);
}

void TForm1::BuildGestaltungPanel(CategoryPanel* panel)
{
    QWidget* p = panel->Client();
    // Each field is made before its caption and its header label, which both need it. The label at
    // the right of the product name's field follows what is typed there.
    QLineEdit* edit3 = MakeField(p, FieldId::BuyButton, 4, 28, 121, 21);
    Label(p, "Label3", u"Kaufbutton-Text"_s, 5, 8, 80, 13, edit3);
    MakeButton(p, CommandId::AddShopLinks, &TForm1::Button2Click, 59, 55, 75, 25);
    QLineEdit* edit7 = MakeField(p, FieldId::NameColumn, 5, 105, 49, 21);
    Label(p, "Label7", u"Produktname - Spalte"_s, 6, 86, 103, 13, edit7);
    MakeColumnName(p, FieldId::NameColumn, 60, 107, 158);
    // The two limits have no caption of their own as a buddy; MakeField gives them their
    // accessible names.
    MakeField(p, FieldId::TagMin, 5, 132, 34, 21);
    Label(p, "Label52", u"bis:"_s, 55, 135, 17, 13);
    MakeField(p, FieldId::TagMax, 83, 132, 34, 21);
    Label(p, "Label48", u"Zeichen"_s, 123, 135, 37, 13);
    MakeButton(p, CommandId::Tag, &TForm1::Button7Click, 62, 159, 75, 24);
}

void TForm1::BuildKategorienPanel(CategoryPanel* panel)
{
    QWidget* p = panel->Client();
    QLineEdit* edit4 = MakeField(p, FieldId::CategoryColumn, 8, 28, 49, 21);
    Label(p, "Label4", u"Kategorie-Spalte"_s, 8, 9, 80, 13, edit4);
    MakeColumnName(p, FieldId::CategoryColumn, 63, 30, 155);
    QLineEdit* edit5 = MakeField(p, FieldId::CategorySeparator, 8, 73, 49, 21);
    Label(p, "Label5", u"Kategorie-Trennzeichen"_s, 8, 54, 114, 13, edit5);
    MakeButton(p, CommandId::ConvertCategories, &TForm1::Button3Click, 63, 72, 75, 25);
    // The fields are not tied to the buttons beside them: ClickCommand reads the field values when
    // a command is clicked, so the position only shows what belongs together.
    MakeField(p, FieldId::Category, 7, 105, 121, 21);
    MakeButton(p, CommandId::AddCategory, &TForm1::Button9Click, 104, 132, 99, 25);
    MakeField(p, FieldId::NewName, 7, 163, 121, 21);
    MakeButton(p, CommandId::ReplaceCategory, &TForm1::Button15Click, 104, 190, 99, 25);
    // The supplier's categories become the shop's, by a table of entries.
    MakeButton(p, CommandId::MapCategories, &TForm1::Button20Click, 63, 224, 140, 25);
    // This is a setting and not a command: ticking it changes no table, and SettingsChosen picks
    // it up from m_settings.
    MakeSetting(p, SettingId::OnlyMapped, 10, 255, 200, 17);
}

void TForm1::BuildTabellePanel(CategoryPanel* panel)
{
    QWidget* p = panel->Client();
    MakeSetting(p, SettingId::Split, 10, 8, 113, 17);
    MakeField(p, FieldId::SplitLines, 18, 31, 48, 21);
    Label(p, "Label6", u"Zeilen ... "_s, 72, 33, 46, 13);
    // Which importer the export is for, the check of the table for it, and
    // whether only the changes since the last export are written, by which
    // key; the controls below them stand lower by their height.
    constexpr int kBelow = 102;
    // The list is made as an argument, so it exists before the label that names it.
    Label(p, "Label13", SettingOf(SettingId::ExportFor).caption, 12, 62, 60, 13,
          MakeSetting(p, SettingId::ExportFor, 10, 82, 207, 22));
    // The check is no command of the command table, so the button gets its caption and its handler
    // by hand.
    QPushButton* button16 = Button(p, "Button16", u"Prüfen"_s, 150, 55, 67, 25);
    // Does by hand what alignRight does in MakeButton: a button widened to 80 moves to 137 and
    // still ends at 217.
    button16->move(150 + 67 - button16->width(), 55); // its right edge stays
    Wire(button16, &TForm1::Button16Click);
    MakeSetting(p, SettingId::OnlyChanges, 10, 110, 120, 17);
    QLineEdit* edit13 = MakeField(p, FieldId::KeyColumn, 100, 131, 49, 21);
    Label(p, "Label14", u"Schlüsselspalte"_s, 12, 135, 86, 13, edit13);
    MakeButton(p, CommandId::DeleteColumns, &TForm1::Button8Click, 6, 58 + kBelow, 138, 25);
    // Each column field on a line of its own below its caption, the header
    // it names now beside the caption and its commands beside and below it;
    // the captions have room to the right in any font, and nothing stands
    // where the column's scroll bar goes.
    constexpr int kField = 60;  // where a field stands right of its caption
    constexpr int kRight = 217; // the right edge of the buttons
    // Starts 6 past the caption's real right edge and ends at kRight. A caption at 8 with width 45
    // has its right edge at 52, so the header starts at 58 and is 159 wide; a caption widened by
    // the font leaves it less room.
    const auto NameBeside = [this, p](QLabel* caption, FieldId id) {
        const int x = caption->geometry().right() + 6;
        MakeColumnName(p, id, x, caption->y() - 2, kRight - x);
    };
    QLineEdit* edit9 = MakeField(p, FieldId::ImageColumn, 5, 209, 40, 21);
    NameBeside(Label(p, "Label8", u"Bildspalte"_s, 8, 191, 45, 13, edit9), FieldId::ImageColumn);
    // Asked for at 164 and aligned right, so a wider caption grows toward the field and not under
    // the scroll bar.
    MakeButton(p, CommandId::CleanImages, &TForm1::Button10Click, kRight - 53, 207, 53, 25, true);
    QLineEdit* edit14 = MakeField(p, FieldId::ImageAddress, kField, 238, kRight - kField, 21);
    Label(p, "Label15", u"Adresse"_s, 8, 241, 45, 13, edit14);
    // The hint shows only while the field is empty and is not part of its text, so it is not taken
    // as a value.
    edit14->setPlaceholderText(FieldOf(FieldId::ImageAddress).placeholder);
    MakeButton(p, CommandId::AddImageAddress, &TForm1::Button17Click, kRight - 110, 264, 110, 25,
               true);

    QLineEdit* edit10 = MakeField(p, FieldId::PriceColumn, 5, 316, 40, 21);
    NameBeside(Label(p, "Label9", u"Preisspalte"_s, 8, 298, 52, 13, edit10), FieldId::PriceColumn);
    MakeButton(p, CommandId::CleanPrices, &TForm1::Button12Click, kRight - 53, 314, 53, 25, true);
    constexpr int kNumber = 110; // the fields of "Preis umrechnen"
    QLineEdit* edit15 = MakeField(p, FieldId::PriceDivisor, kNumber, 345, 50, 21);
    Label(p, "Label16", u"geteilt durch"_s, 8, 348, 64, 13, edit15);
    QLineEdit* edit16 = MakeField(p, FieldId::PriceMarkup, kNumber, 370, 50, 21);
    Label(p, "Label17", u"Aufschlag %"_s, 8, 373, 60, 13, edit16);
    // The width is the rest up to the right edge: from 110 to 217, so 107.
    QComboBox* comboBox2 =
        MakeChoice(p, FieldId::PriceRounding, kNumber, 395, kRight - kNumber, 22);
    Label(p, "Label18", u"runden auf"_s, 8, 399, 52, 13, comboBox2);
    MakeButton(p, CommandId::ConvertPrices, &TForm1::Button18Click, kRight - 110, 422, 110, 25,
               true);

    QLineEdit* edit11 = MakeField(p, FieldId::CloneColumn, 5, 474, 40, 21);
    NameBeside(Label(p, "Label10", u"Spalte"_s, 8, 456, 30, 13, edit11), FieldId::CloneColumn);
    MakeButton(p, CommandId::Clone, &TForm1::Button13Click, kRight - 53, 472, 53, 25, true);

    QLineEdit* start = MakeField(p, FieldId::Start, 10, 529, 121, 21);
    Label(p, "Label11", u"Zeile - Beginn"_s, 14, 510, 64, 13, start);
    QLineEdit* schluss = MakeField(p, FieldId::End, 10, 573, 121, 21);
    Label(p, "Label12", u"Zeile - Ende"_s, 14, 554, 56, 13, schluss);
    // Not aligned right: a wider caption lets this button grow to the right from 137.
    MakeButton(p, CommandId::FilterRows, &TForm1::Button14Click, 137, 572, 44, 25);

    // The rows of one product group become one product.
    QLineEdit* edit17 = MakeField(p, FieldId::GroupColumn, 5, 627, 70, 21);
    edit17->setPlaceholderText(FieldOf(FieldId::GroupColumn).placeholder);
    Label(p, "Label19", u"Gruppenspalte"_s, 8, 609, 70, 13, edit17);
    // ClickCommand reads the chosen form from this list when the button below is clicked, so the
    // two belong to the same command id.
    MakeCommandList(p, CommandId::Variants, 80, 627, kRight - 80, 22);
    MakeButton(p, CommandId::Variants, &TForm1::Button19Click, kRight - 75, 655, 75, 25, true);
    // The image download behind it is not part of this tool; the button is never shown.
    Button(p, "Button11", u"Download"_s, 142, 21, 75, 25)->hide();
}

} // namespace tabulon
