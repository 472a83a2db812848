#include "ui/findings_dialog.h"

#include "model/grid.h"
#include "ui/close_buttons.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kRowRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

QString CountText(qsizetype count, const QString& one, const QString& many)
{
    return count == 1 ? u"1 "_s + one : u"%1 "_s.arg(count) + many;
}

} // namespace

FindingsDialog::FindingsDialog(const Grid& table, const std::vector<Finding>& findings,
                               const QString& what, Jump jump, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"Befunde"_s);
    setWindowTitle(u"Prüfen: "_s + what);
    auto* layout = new QVBoxLayout(this);
    const auto errors = std::ranges::count(findings, Finding::Severity::Error, &Finding::severity);
    const auto warnings = static_cast<qsizetype>(findings.size()) - errors;
    layout->addWidget(new QLabel(CountText(errors, u"Fehler"_s, u"Fehler"_s) + u", "_s +
                                     CountText(warnings, u"Warnung"_s, u"Warnungen"_s) +
                                     u". Ein Doppelklick zeigt die Zelle."_s,
                                 this));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"BefundListe"_s);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({u"Art"_s, u"Zeile"_s, u"Spalte"_s, u"Befund"_s});
    for (const Finding& finding : findings) {
        auto* item = new QTreeWidgetItem(
            m_list, {SeverityText(finding.severity),
                     finding.row >= 0 ? QString::number(finding.row) : QString(),
                     FindingColumnText(table, finding.column), finding.text});
        item->setData(0, kRowRole, finding.row);
        item->setData(0, kColumnRole, finding.column);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const auto show = [jump = std::move(jump)](QTreeWidgetItem* item) {
        const int row = item->data(0, kRowRole).toInt();
        if (row >= 0 && jump) {
            jump(row, std::max(item->data(0, kColumnRole).toInt(), 0));
        }
    };
    // A double click, and Enter, whatever the style makes of a single click.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, show);
    connect(m_list, &QTreeWidget::itemActivated, this, show);
    layout->addWidget(m_list);
    AddCloseButtons(this, layout);
    resize(760, 420);
}

} // namespace tabulon
