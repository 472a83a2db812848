#pragma once

#include "columns/category_mapping.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace tabulon {

class Grid;

// "Kategorien zuordnen": every category path of the category column (and
// every path above one) with its products, most first, and beside each the
// field "Kategorie im Shop"; what each path becomes and by which entry.
// The shop's own list of categories completes the fields and marks a shop
// path that is not in it; the mapping is loaded from and saved to a file
// of two columns.
class CategoryMappingDialog final : public QDialog {
    Q_OBJECT
public:
    // The file dialogs: the path chosen, or empty when cancelled; empty
    // functions: the real ones. `folder` is where they open, and where the
    // last file was.
    struct Files {
        std::function<QString(QWidget* parent, const QString& title, const QString& folder)> open;
        std::function<QString(QWidget* parent, const QString& folder)> save;
    };

    // `note`, when not empty, stands above the list (that the table is
    // mapped already).
    CategoryMappingDialog(const Grid& table, int column,
                          const std::vector<CategoryMapping::Entry>& entries, QString& folder,
                          const QString& note = {}, Files files = {}, QWidget* parent = nullptr);

    // The entries as the fields hold them, in the order of the list.
    [[nodiscard]] std::vector<CategoryMapping::Entry> Entries() const;
    // Types `shop` into the field of the path `supplier` (shown as the list
    // shows it); false when the list has no such path.
    bool SetShopPath(const QString& supplier, const QString& shop);
    // What the list shows of the path `supplier`: its products, its field,
    // what it becomes; nothing when it has no such path.
    struct Shown {
        qint64 products = 0;
        QString shop;
        QString becomes;
        bool notInShopList = false;
    };
    [[nodiscard]] std::optional<Shown> ShownPath(const QString& supplier) const;
    [[nodiscard]] int PathCount() const;

    // The buttons, with the file given (empty: the file dialog asks). Each
    // tells what went wrong below the list and answers false then.
    bool LoadShopList(const QString& path = {});
    bool LoadMapping(const QString& path = {});
    bool SaveMapping(const QString& path = {});
    // "Zuordnen": the entries checked; false (and why, below the list) when
    // one is wrong.
    bool Apply();
    [[nodiscard]] QString Problem() const;

private:
    void AddRow(const QString& path, const std::string& key, qint64 products);
    void SetEntries(const std::vector<CategoryMapping::Entry>& entries);
    // Fills the column "wird zu" and the marks from the fields.
    void ShowResults();
    void ShowProblem(const QString& text);
    void Filter(const QString& text);

    QString& m_folder;
    Files m_files;
    QTableWidget* m_list = nullptr;
    QLabel* m_problem = nullptr;
    QLineEdit* m_search = nullptr;
    std::unordered_map<std::string, int> m_rowOf; // by CategoryKey
    QStringList m_shopList;                       // sorted
    bool m_filling = false;
};

// Answers the entries of the mapping to apply to column `column` of
// `table`, starting from `entries` (with `note` above them), or nothing when
// the user cancelled.
using ChooseMapping = std::function<std::optional<std::vector<CategoryMapping::Entry>>(
    QWidget* parent, const Grid& table, int column,
    const std::vector<CategoryMapping::Entry>& entries, const QString& note, QString& folder)>;
// The real dialog, modal.
[[nodiscard]] std::optional<std::vector<CategoryMapping::Entry>>
AskMapping(QWidget* parent, const Grid& table, int column,
           const std::vector<CategoryMapping::Entry>& entries, const QString& note,
           QString& folder);

} // namespace tabulon
