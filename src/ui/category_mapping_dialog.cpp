/*
 * Lets the user assign a shop category to each supplier category of one table column and shows at
 * once what each path turns into. The constructor makes one row per counted category, and m_rowOf
 * finds a row by its category key; SetEntries then writes the starting entries into the fields.
 * The fields are the only store of the mapping: Entries reads it back from them, and ShowResults
 * rebuilds a CategoryMapping from that after a change to refill the last column, the marks and the
 * problem label. Loading, saving and applying all go through these same functions, and m_filling
 * keeps bulk writes from starting a recalculation per cell.
 */
#include "ui/category_mapping_dialog.h"

#include "csv/header_numbers.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "shop/category_mapping_file.h"

#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The values are the column indices of m_list, so their order must match the header labels and the
// column count of 4 set in the constructor.
enum ListColumn { kSupplier, kProducts, kShop, kBecomes };

const QColor kNotInList(255, 236, 179); // a soft amber: look again

// Two spellings of a path count as the same category when their keys are equal, so rows, entries
// and shop paths are compared through this key and not by their text.
std::string KeyOf(const QString& path)
{
    const std::string text = path.toStdString();
    return CategoryKey(PathLevels(text));
}

// The field "Kategorie im Shop" completes from the shop's own list.
class ShopPathDelegate final : public QStyledItemDelegate {
public:
    // Keeps a reference, not a copy: the list is still empty when the dialog creates the delegate,
    // and a field opened after LoadShopList completes from the newly loaded paths.
    ShopPathDelegate(const QStringList& shopList, QObject* parent)
        : QStyledItemDelegate(parent), m_shopList(shopList)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Without a shop list the field stays a plain line edit. With one, matching anywhere in
        // the path and ignoring case means that typing "schuhe" offers "Herren > Schuhe". The
        // completer belongs to the editor and is deleted with it.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && !m_shopList.empty()) {
            auto* completer = new QCompleter(m_shopList, line);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            completer->setFilterMode(Qt::MatchContains);
            line->setCompleter(completer);
        }
        return editor;
    }

private:
    const QStringList& m_shopList;
};

QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& folder)
{
    return QFileDialog::getOpenFileName(parent, title, folder,
                                        u"Tabellen und Texte (*.csv *.txt);;Alle Dateien (*)"_s);
}

QString ChooseFileToSave(QWidget* parent, const QString& folder)
{
    return QFileDialog::getSaveFileName(parent, u"Zuordnung speichern"_s,
                                        QDir(folder).filePath(u"zuordnung.csv"_s),
                                        u"CSV-Dateien (*.csv)"_s);
}

} // namespace

CategoryMappingDialog::CategoryMappingDialog(const Grid& table, int column,
                                             const std::vector<CategoryMapping::Entry>& entries,
                                             QString& folder, const QString& note, Files files,
                                             QWidget* parent)
    : QDialog(parent), m_folder(folder), m_files(std::move(files))
{
    // Filling empty functions in here lets the load and save methods call them without a test;
    // calling an empty std::function would throw.
    if (!m_files.open) {
        m_files.open = ChooseFileToOpen;
    }
    if (!m_files.save) {
        m_files.save = ChooseFileToSave;
    }
    setObjectName(u"CategoryMappingDialog"_s);
    setWindowTitle(u"Kategorien zuordnen"_s);
    const std::vector<CategoryCount> counts = CountCategories(table, column, true);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        u"Spalte %1 (%2). Für jede Kategorie des Lieferanten die Kategorie im Shop, Ebenen mit "
        "\">\" getrennt (\"Herren > Schuhe\"); leer: die Kategorie bleibt. Ein Eintrag gilt "
        "auch für die Kategorien darunter, deren Ebenen unter der Kategorie im Shop bleiben; "
        "der längste passende Eintrag gewinnt."_s.arg(column)
            .arg(RecordedHeader(table, column)),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    if (!note.isEmpty()) {
        auto* mapped = new QLabel(note, this);
        mapped->setObjectName(u"Hinweis"_s);
        mapped->setWordWrap(true);
        QFont bold = mapped->font();
        bold.setBold(true);
        mapped->setFont(bold);
        layout->addWidget(mapped);
    }
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"Suchen"_s);
    m_search->setPlaceholderText(u"Kategorie suchen"_s);
    m_search->setAccessibleName(u"Kategorie suchen"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &CategoryMappingDialog::Filter);
    layout->addWidget(m_search);

    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(u"Zuordnung"_s);
    m_list->setAccessibleName(u"Zuordnung der Kategorien"_s);
    m_list->setHorizontalHeaderLabels(
        {u"Kategorie des Lieferanten"_s, u"Produkte"_s, u"Kategorie im Shop"_s, u"wird zu"_s});
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_list->setItemDelegateForColumn(kShop, new ShopPathDelegate(m_shopList, m_list));
    // Painting is held back while the rows are added, and must be switched on again afterwards or
    // the list would stay blank.
    m_list->setUpdatesEnabled(false);
    m_filling = true;
    for (const CategoryCount& count : counts) {
        AddRow(count.path, count.key, count.rows);
    }
    m_filling = false;
    m_list->setUpdatesEnabled(true);
    // Only a change in the shop column alters the mapping. Writes made while m_filling is set are
    // skipped, because SetEntries calls ShowResults once itself when it has finished.
    connect(m_list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == kShop) {
            ShowResults();
        }
    });
    layout->addWidget(m_list, 1);

    m_problem = new QLabel(this);
    m_problem->setObjectName(u"Problem"_s);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(u"color: #b00020"_s);
    m_problem->hide();
    layout->addWidget(m_problem);

    auto* buttons = new QHBoxLayout;
    const auto AddButton = [&](const QString& caption, auto&& clicked) {
        auto* button = new QPushButton(caption, this);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press a load or save button; this leaves "Zuordnen" as the one default.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, clicked);
        buttons->addWidget(button);
        return button;
    };
    AddButton(u"Shop-Kategorien laden …"_s, [this] { (void)LoadShopList(); });
    AddButton(u"Zuordnung laden …"_s, [this] { (void)LoadMapping(); });
    AddButton(u"Zuordnung speichern …"_s, [this] { (void)SaveMapping(); });
    buttons->addStretch(1);
    QPushButton* apply = AddButton(u"Zuordnen"_s, [this] { (void)Apply(); });
    apply->setDefault(true);
    AddButton(u"Abbrechen"_s, [this] { reject(); });
    layout->addLayout(buttons);

    // Has to come after the rows and the problem label exist: it looks rows up in m_rowOf, and the
    // ShowResults at its end writes to m_problem.
    SetEntries(entries);
    m_list->resizeColumnsToContents();
    // Sizing to contents would leave a column of mostly empty fields too narrow to type a path
    // into, so it gets at least 260 pixels.
    m_list->setColumnWidth(kShop, std::max(m_list->columnWidth(kShop), 260));
    m_list->horizontalHeader()->setStretchLastSection(true);
    resize(900, 600);
}

// Appends a row in which only the shop field can be edited. The row number goes into m_rowOf for
// good, which holds because rows are only appended here, never removed or sorted; a sortable list
// would need another way to find them.
void CategoryMappingDialog::AddRow(const QString& path, const std::string& key, qint64 products)
{
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    auto* supplier = new QTableWidgetItem(path);
    supplier->setFlags(supplier->flags() & ~Qt::ItemIsEditable);
    m_list->setItem(row, kSupplier, supplier);
    auto* count = new QTableWidgetItem(GroupedNumber(products));
    count->setFlags(count->flags() & ~Qt::ItemIsEditable);
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The plain number is kept beside the grouped text so that ShownPath can read it back without
    // parsing separators.
    count->setData(Qt::UserRole, products);
    m_list->setItem(row, kProducts, count);
    m_list->setItem(row, kShop, new QTableWidgetItem());
    auto* becomes = new QTableWidgetItem();
    becomes->setFlags(becomes->flags() & ~Qt::ItemIsEditable);
    m_list->setItem(row, kBecomes, becomes);
    m_rowOf.emplace(key, row);
}

// Replaces the whole mapping, not just the paths named in `entries`: each field is emptied first,
// so a row without a new entry ends up blank. When two entries share a key, the later one
// overwrites the earlier in the same field. Rows added for categories the table lacks stay in the
// list with 0 products, even if a later call leaves them empty.
void CategoryMappingDialog::SetEntries(const std::vector<CategoryMapping::Entry>& entries)
{
    m_filling = true;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        m_list->item(row, kShop)->setText({});
    }
    for (const CategoryMapping::Entry& entry : entries) {
        const std::string key = KeyOf(entry.supplier);
        // A supplier path without a key could not be told apart from others in m_rowOf, so such an
        // entry gets no row.
        if (key.empty()) {
            continue;
        }
        auto it = m_rowOf.find(key);
        if (it == m_rowOf.end()) {
            // An entry for a category this table has not: kept and saved.
            AddRow(ShownCategoryPath(PathLevels(entry.supplier.toStdString())), key, 0);
            it = m_rowOf.find(key);
        }
        m_list->item(it->second, kShop)->setText(entry.shop.trimmed());
    }
    m_filling = false;
    ShowResults();
}

// Rows with a blank field are left out, so an index into the result is not a row number. Rows
// hidden by the search are still included, since hiding does not touch their cells.
std::vector<CategoryMapping::Entry> CategoryMappingDialog::Entries() const
{
    std::vector<CategoryMapping::Entry> entries;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const QString shop = m_list->item(row, kShop)->text().trimmed();
        if (!shop.isEmpty()) {
            entries.push_back({m_list->item(row, kSupplier)->text(), shop});
        }
    }
    return entries;
}

bool CategoryMappingDialog::SetShopPath(const QString& supplier, const QString& shop)
{
    const auto it = m_rowOf.find(KeyOf(supplier));
    if (it == m_rowOf.end()) {
        return false;
    }
    m_list->item(it->second, kShop)->setText(shop); // itemChanged shows the results
    return true;
}

// Reads the cells as they stand; `becomes` and the mark are therefore those of the last
// ShowResults that succeeded, while `shop` is the current, untrimmed field.
std::optional<CategoryMappingDialog::Shown>
CategoryMappingDialog::ShownPath(const QString& supplier) const
{
    const auto it = m_rowOf.find(KeyOf(supplier));
    if (it == m_rowOf.end()) {
        return std::nullopt;
    }
    const int row = it->second;
    Shown shown;
    shown.products = m_list->item(row, kProducts)->data(Qt::UserRole).toLongLong();
    shown.shop = m_list->item(row, kShop)->text();
    shown.becomes = m_list->item(row, kBecomes)->text();
    shown.notInShopList = m_list->item(row, kShop)->data(Qt::UserRole).toBool();
    return shown;
}

int CategoryMappingDialog::PathCount() const
{
    return m_list->rowCount();
}

// An empty text clears and hides the label. Apply relies on this, taking an empty Problem() to
// mean that the entries are in order.
void CategoryMappingDialog::ShowProblem(const QString& text)
{
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

QString CategoryMappingDialog::Problem() const
{
    return m_problem->text();
}

// Checks the entries by building a CategoryMapping from them; its constructor throws an Error for
// a wrong one, and the function passed along names that entry by its supplier path. In that case
// the message is shown and the results column and marks keep their previous contents. On success
// an older message is cleared, including one left by a failed load or save.
void CategoryMappingDialog::ShowResults()
{
    std::optional<CategoryMapping> mapping;
    const std::vector<CategoryMapping::Entry> entries = Entries();
    try {
        mapping.emplace(entries, [&entries](int k) {
            return u"Bei \"%1\""_s.arg(entries[static_cast<std::size_t>(k)].supplier);
        });
    } catch (const Error& e) {
        ShowProblem(e.Message());
        return;
    }
    ShowProblem({});
    std::unordered_set<std::string> shopKeys;
    for (const QString& path : m_shopList) {
        shopKeys.insert(KeyOf(path));
    }
    // The writes below would emit itemChanged, and those to the shop column would call this method
    // again from within itself.
    const QSignalBlocker quiet(m_list);
    for (int row = 0; row < m_list->rowCount(); ++row) {
        // The levels are string_views, so the text they point into must stay alive for the whole
        // pass through the loop.
        const std::string path = m_list->item(row, kSupplier)->text().toStdString();
        const std::vector<std::string_view> levels = PathLevels(path);
        const int entry = mapping->EntryFor(levels);
        QString becomes = u"bleibt"_s;
        if (entry >= 0) {
            QStringList shop;
            for (const std::string& level : mapping->ShopLevels(entry, levels)) {
                shop += QString::fromStdString(level);
            }
            becomes = shop.join(u" > "_s);
            const CategoryMapping::Entry& by = mapping->Entries()[static_cast<std::size_t>(entry)];
            // The entry is named only when it was inherited from another path. With "Herren"
            // mapped to "Männer", the row "Herren > Schuhe" reads "Männer > Schuhe  (nach
            // "Herren")", while the row "Herren" itself reads just "Männer".
            if (KeyOf(by.supplier) != CategoryKey(levels)) {
                becomes += u"  (nach \"%1\")"_s.arg(by.supplier);
            }
        }
        m_list->item(row, kBecomes)->setText(becomes);
        QTableWidgetItem* field = m_list->item(row, kShop);
        const QString shop = field->text().trimmed();
        // As long as no shop list is loaded nothing is marked, and an empty field is not marked
        // either, because its category simply stays or follows an entry above it.
        const bool notInList =
            !m_shopList.empty() && !shop.isEmpty() && !shopKeys.contains(KeyOf(shop));
        field->setData(Qt::UserRole, notInList);
        field->setBackground(notInList ? QBrush(kNotInList) : QBrush());
        field->setToolTip(notInList ? u"nicht in der Liste der Shop-Kategorien"_s : QString());
    }
}

void CategoryMappingDialog::Filter(const QString& text)
{
    const QString wanted = text.trimmed();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const bool shown =
            wanted.isEmpty() ||
            m_list->item(row, kSupplier)->text().contains(wanted, Qt::CaseInsensitive) ||
            m_list->item(row, kShop)->text().contains(wanted, Qt::CaseInsensitive);
        m_list->setRowHidden(row, !shown);
    }
}

// If reading throws, the assignment never happens and the previous list stays in use. The folder
// is remembered only after a successful read, and through the reference the caller sees it too.
// ShowResults then renews the marks against the new list.
bool CategoryMappingDialog::LoadShopList(const QString& path)
{
    const QString file =
        path.isEmpty() ? m_files.open(this, u"Shop-Kategorien laden"_s, m_folder) : path;
    if (file.isEmpty()) {
        return false;
    }
    try {
        m_shopList = ReadShopCategories(file);
    } catch (const Error& e) {
        ShowProblem(e.Message());
        return false;
    }
    m_folder = QFileInfo(file).absolutePath();
    ShowResults();
    return true;
}

bool CategoryMappingDialog::LoadMapping(const QString& path)
{
    const QString file = path.isEmpty() ? m_files.open(this, u"Zuordnung laden"_s, m_folder) : path;
    if (file.isEmpty()) {
        return false;
    }
    try {
        // The file is read completely before SetEntries touches a field, so a file that cannot be
        // read leaves the current mapping as it was.
        SetEntries(ReadCategoryMappingFile(file).Entries());
    } catch (const Error& e) {
        ShowProblem(e.Message());
        return false;
    }
    m_folder = QFileInfo(file).absolutePath();
    return true;
}

bool CategoryMappingDialog::SaveMapping(const QString& path)
{
    QString file = path.isEmpty() ? m_files.save(this, m_folder) : path;
    if (file.isEmpty()) {
        return false;
    }
    // A name typed without a suffix gets one: "zuordnung" becomes "zuordnung.csv", whereas
    // "zuordnung.txt" is kept.
    if (QFileInfo(file).suffix().isEmpty()) {
        file += u".csv"_s;
    }
    try {
        WriteCategoryMappingFile(file, Entries());
    } catch (const Error& e) {
        ShowProblem(e.Message());
        return false;
    }
    m_folder = QFileInfo(file).absolutePath();
    return true;
}

bool CategoryMappingDialog::Apply()
{
    // Run first so that the label speaks of the entries alone; otherwise a message left from a
    // failed load would block the dialog although the mapping is fine.
    ShowResults();
    if (!Problem().isEmpty()) {
        return false;
    }
    accept();
    return true;
}

// The empty Files select the real file dialogs. `folder` may change even when the user cancels,
// since loading and saving update it directly.
std::optional<std::vector<CategoryMapping::Entry>>
AskMapping(QWidget* parent, const Grid& table, int column,
           const std::vector<CategoryMapping::Entry>& entries, const QString& note, QString& folder)
{
    CategoryMappingDialog dialog(table, column, entries, folder, note, {}, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Entries();
}

} // namespace tabulon
