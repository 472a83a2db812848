/*
 * Lists findings with a heading that counts them, and hands the cell of a chosen finding to the
 * `jump` function. Row and column are copied into each list item, so neither the table nor the
 * findings are needed once the constructor is done.
 */
#include "ui/findings_dialog.h"

#include "model/grid.h"
#include "model/integer_text.h"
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

// Both values sit in the item's first column under these roles, because the visible texts may be
// blank or worded and cannot be turned back into indices.
constexpr int kRowRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

// "20.012 Fehler, 3 Warnungen in 113 Einträgen (…)": what the findings
// stand for, as the box after "Prüfen" counts them, and the lines of the
// list when they are fewer.
QString Heading(const std::vector<Finding>& findings)
{
    QString text = CountText(findings, Finding::Severity::Error) + u", "_s +
                   CountText(findings, Finding::Severity::Warning);
    const qint64 all = CountFindings(findings, Finding::Severity::Error) +
                       CountFindings(findings, Finding::Severity::Warning);
    const auto lines = static_cast<qint64>(findings.size());
    // One entry may stand for many findings. With 20,012 errors and 3 warnings in 113 entries, 113
    // is less than 20,015 and the explanation is added; when each finding has its own entry the
    // numbers are equal and it is left out.
    if (lines < all) {
        text += u" in %1 Einträgen (von jeder Art die ersten %2 einer Spalte einzeln, die "
                "übrigen in einem Eintrag gezählt)"_s.arg(GroupedNumber(lines))
                    .arg(kKeptFindings);
    }
    return text + u". Ein Doppelklick zeigt die Zelle."_s;
}

} // namespace

FindingsDialog::FindingsDialog(const Grid& table, const std::vector<Finding>& findings,
                               const QString& what, Jump jump, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"Befunde"_s);
    setWindowTitle(u"Prüfen: "_s + what);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(Heading(findings), this);
    heading->setObjectName(u"BefundZahlen"_s);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"BefundListe"_s);
    m_list->setRootIsDecorated(false);
    // The advice of a finding wraps in its column instead of being cut off.
    m_list->setWordWrap(true);
    m_list->setUniformRowHeights(false);
    m_list->setTextElideMode(Qt::ElideNone);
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
    // Must follow the call for all sections, which would otherwise set this one back to fitting
    // its contents; the text column takes the remaining width, and its lines wrap within it.
    m_list->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(true);
    // The function is moved into the lambda, and each connection below keeps its own copy, so it
    // outlives the constructor. A finding without a row does nothing when chosen; one with a row
    // but a negative column jumps to column 0, so row 12 and column -1 lead to cell (12, 0).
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
