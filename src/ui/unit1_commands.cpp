// TForm1: the column commands and filters: a click runs a command of the command table; "Spalte
// verwenden als" and the header a column field names.

#include "ui/unit1.h"

#include "columns/column_tools.h"
#include "commands/command_run.h"
#include "csv/header_numbers.h"
#include "model/integer_text.h"
#include "ui/grid_view.h"
#include "ui/window_titles.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

// Takes the values from given or, when it is null, from what is marked, then runs the command on a
// copy of the session through RunOnCopy. The result is nullopt when RunOnCopy gives false,
// otherwise the found count, so a finished run that found nothing still gives an engaged 0.
std::optional<int> TForm1::ClickCommand(CommandId id, const QStringList* given)
{
    const Command& command = CommandOf(id);
    QStringList values;
    // The marks are read from the loaded table's view, even while the filtered table is in front.
    const GridViewState& shown = m_gridView1->State();
    if (given != nullptr) {
        values = *given;
    } else if (command.marked == Marked::Columns) {
        const GridRect marked = shown.Selection();
        values = {ColumnRangeText(marked.Left, marked.Right)};
    } else if (command.marked == Marked::List) {
        // The item's data is the command's choice; its text may be a caption. MakeCommandList must
        // have made the list before.
        values = {m_commandLists.at(id)->currentData().toString()};
    } else if (command.marked == Marked::Cell) {
        values = {QString::number(shown.Col()), m_session.loaded.Cells(shown.Col(), shown.Row())};
    }
    const FieldTexts fields = FieldValues();
    // A command without a change function is a filter: it fills the filtered table and leaves the
    // loaded one alone, so the two kinds announce different changes to RunOnCopy.
    const bool filter = command.change == nullptr;
    const Changes changes =
        filter ? Changes{Change::None, Change::NewTable}
               : Changes{Change::Cells, Change::None,
                         command.effect == Effect::FittedColumns || command.effect == Effect::Rows};
    CommandRun run;
    if (!RunOnCopy(filter ? u"Filtere Daten ..."_s : u"Bearbeite Daten ..."_s, command.title,
                   changes, [&](Session& next, WindowView& view, const Progress& progress) {
                       // Ticks are handed out one by one from NextTick on. If it gives 7 and the
                       // command draws three, they are 7, 8 and 9, and TicksUsedUpTo below gets
                       // 10, the first unused one.
                       quint32 tick = next.steps.NextTick(m_ticks);
                       const TickSource ticks = [&tick] { return tick++; };
                       if (filter) {
                           // A filter starts from an empty table and view, so no rows of the
                           // filter before remain.
                           next.filtered = Grid();
                           view.filtered = {};
                       }
                       const ColumnRoles roles = next.Roles(Table::Loaded);
                       const auto& mapping = next.steps.Mapping();
                       // The qualified name is needed: TForm1 has a RunCommand of its own, called
                       // in Wire, which would hide this one.
                       run = tabulon::RunCommand(command, next.loaded, next.filtered, fields,
                                                 values, ticks, progress, &roles,
                                                 mapping ? mapping->unmapped.get() : nullptr);
                       // Leaving here skips CommandDone, so a run that did not complete records no
                       // step.
                       if (!run.completed) {
                           return false;
                       }
                       if (filter) {
                           view.page = 1;
                           if (command.titleCountsFound) {
                               view.title = StatusTitle(run.found + 1);
                           }
                       }
                       next.steps.CommandDone(command, fields, values, run.unmapped,
                                              run.report.unchanged);
                       next.steps.TicksUsedUpTo(tick);
                       return true;
                   })) {
        return std::nullopt;
    }
    // What it did goes to the status bar; that it did nothing is a notice
    // (it stays a step: next week's feed may need it).
    statusBar()->showMessage(run.report.line);
    if (run.report.unchanged) {
        m_boxes->ShowNotice(this, run.report.line);
    }
    if (!command.notice.isEmpty()) {
        m_boxes->ShowNotice(this, command.notice);
    }
    return run.found;
}

// The plain button handlers only name their command. As they give no values, ClickCommand takes
// them from the marks or the command's list.
void TForm1::Button2Click()
{
    ClickCommand(CommandId::AddShopLinks);
}

void TForm1::Button3Click()
{
    ClickCommand(CommandId::ConvertCategories);
}

void TForm1::Button7Click()
{
    ClickCommand(CommandId::Tag);
}

void TForm1::Button8Click()
{
    ClickCommand(CommandId::DeleteColumns);
}

void TForm1::Button9Click()
{
    ClickCommand(CommandId::AddCategory);
}

void TForm1::Button10Click()
{
    ClickCommand(CommandId::CleanImages);
}

void TForm1::Button12Click()
{
    ClickCommand(CommandId::CleanPrices);
}

void TForm1::Button13Click()
{
    ClickCommand(CommandId::Clone);
}

void TForm1::Button14Click()
{
    ClickCommand(CommandId::FilterRows);
}

void TForm1::Button15Click()
{
    ClickCommand(CommandId::ReplaceCategory);
}

void TForm1::Button17Click()
{
    ClickCommand(CommandId::AddImageAddress);
}

void TForm1::Button18Click()
{
    ClickCommand(CommandId::ConvertPrices);
}

void TForm1::Button19Click()
{
    ClickCommand(CommandId::Variants);
}

// Gets the mapping's entries from a dialog, flattens them to texts with ValuesOf and hands these
// to ClickCommand as given values.
void TForm1::Button20Click()
{
    const Command& command = CommandOf(CommandId::MapCategories);
    // Right after a mapping the dialog changes that one: it shows the table
    // before it and takes it back first, as "Rückgängig" would.
    const ShownSession* before = m_history->Before();
    const auto& applied = m_session.steps.Mapping();
    // Counting the steps makes sure that the mapping is the only step since that state: with 3
    // steps before, 4 now allow replacing and 5 do not.
    const bool replacing =
        applied && before != nullptr && m_history->LastName() == command.title &&
        before->session.steps.Steps().size() + 1 == m_session.steps.Steps().size();
    const Grid& table = replacing ? before->session.loaded : m_session.loaded;
    // Read before the dialog opens, so an unusable column number ends the click with nothing
    // changed.
    const int column = ColumnNumber(table, FieldValues()[FieldId::CategoryColumn]); // throws
    std::vector<CategoryMapping::Entry> entries = m_mappingEntries;
    QString note;
    if (replacing) {
        // The recorded step is the source here, because m_mappingEntries may also hold the entries
        // of an earlier mapping.
        entries = CategoryMapping::OfValues(applied->values).Entries();
    } else if (applied) {
        // Its categories are partly the shop's now: a mapping of them again
        // would map what is mapped.
        entries.clear();
        note = u"Diese Tabelle ist schon zugeordnet; die Liste zeigt ihre Kategorien, wie sie "
               "jetzt sind (zugeordnete sind die des Shops). Was hier eingetragen wird, ordnet "
               "sie noch einmal zu. Um die Zuordnung selbst zu ändern: erst \"Rückgängig\" bis "
               "vor sie, dann hier."_s;
    }
    const std::optional<std::vector<CategoryMapping::Entry>> chosen =
        m_chooseMapping(this, table, column, entries, note, m_mappingFolder);
    if (!chosen) {
        return;
    }
    m_mappingEntries = *chosen;
    if (applied && !replacing) {
        // Taken back, the dialog opens with both mappings' entries.
        std::vector<CategoryMapping::Entry> both =
            CategoryMapping::OfValues(applied->values).Entries();
        both.insert(both.end(), chosen->begin(), chosen->end());
        m_mappingEntries = std::move(both);
    }
    if (chosen->empty()) {
        m_boxes->ShowNotice(this, u"Kategorien zuordnen: kein Feld \"Kategorie im Shop\" ist "
                                  "ausgefüllt; nichts geändert."_s);
        return;
    }
    // Undo comes after the last early return, so leaving the dialog or choosing nothing keeps the
    // mapping in force. Do not use applied, before or table after it: they were read from the
    // session and history it changes.
    if (replacing) {
        Undo();
    }
    const QStringList values = CategoryMapping::ValuesOf(*chosen);
    ClickCommand(CommandId::MapCategories, &values);
}

void TForm1::SpalteVerwendenAls1Click(FieldId id)
{
    // The column marked in the table in front: the filtered data has the
    // columns of the loaded data.
    const GridViewState& shown =
        m_pageControl1->currentIndex() == 1 ? m_gridView2->State() : m_gridView1->State();
    SetField(id, QString::number(shown.Col()));
}

// Gives SetRole the marked column and the attribute role as values, so the table in front decides
// the column, not the loaded table's view that ClickCommand would read.
void TForm1::AlsAttribut1Click()
{
    const GridViewState& shown =
        m_pageControl1->currentIndex() == 1 ? m_gridView2->State() : m_gridView1->State();
    const int column = shown.Col();
    const QStringList values = {QString::number(column), RoleOptionValue(Role::Attribute)};
    if (ClickCommand(CommandId::SetRole, &values)) {
        const ColumnRoles roles = m_session.Roles(Table::Loaded);
        // The roles are read anew after the run. Their list may be shorter than the column number,
        // so the size is checked before the access.
        if (column < static_cast<int>(roles.roles.size()) &&
            roles.roles[static_cast<std::size_t>(column)] == Role::Attribute) {
            statusBar()->showMessage(
                u"Spalte %1 ist im Export für WooCommerce das Attribut \"%2\""_s.arg(
                    QString::number(column), roles.attributes[static_cast<std::size_t>(column)]));
        }
    }
}

// Shows nothing without a header, the header the field's number names, or a red note. The label
// must exist, which ShowColumnNames checks before it calls.
void TForm1::ShowColumnName(FieldId id)
{
    QLabel* label = m_columnNames[static_cast<std::size_t>(id)];
    bool loaded = false; // a table with a header to name
    // Row 0 holds the headers; one that is not empty is enough, and the loop stops there.
    for (int c = 0; c < m_session.loaded.ColCount() && !loaded; ++c) {
        loaded = !m_session.loaded.CellUtf8(c, 0).empty();
    }
    if (!loaded) {
        label->clear();
        label->setToolTip(QString());
        return;
    }
    const std::optional<int> column = TryParseInteger(FieldText(id));
    // Columns count from 0: in a table of 5 columns 0 to 4 are valid, while 5, -1 and a text that
    // is no integer get the note below.
    if (column && *column >= 0 && *column < m_session.loaded.ColCount()) {
        const QString header = RecordedHeader(m_session.loaded, *column);
        const QString text = header.isEmpty() ? u"= (ohne Überschrift)"_s : u"= "_s + header;
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
        label->setToolTip(text);
        label->setStyleSheet(QString());
    } else {
        label->setText(u"keine Spalte"_s);
        label->setToolTip(u"Die Nummer nennt keine Spalte der Original-Daten."_s);
        label->setStyleSheet(u"color: #c00000;"_s);
    }
}

void TForm1::ShowColumnNames()
{
    for (const Field& field : Fields()) {
        // The entry is null for a field that MakeColumnName gave no label.
        if (m_columnNames[static_cast<std::size_t>(field.id)] != nullptr) {
            ShowColumnName(field.id);
        }
    }
}

} // namespace tabulon
