// libFuzzer target over saved steps: bytes in, read as a file of steps, taken
// as the batch program's options, their columns found on a small table and
// run there. Checks, not just "no crash": every line read gives its words
// back when written and read again, and a file that is refused or whose
// columns are not found leaves the table as it was.

#include "model/error.h"
#include "model/grid.h"
#include "steps/command_line.h"
#include "steps/step_file.h"
#include "steps/step_run.h"
#include "steps/table_roles.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>

using namespace tabulon;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "steps fuzzer: %s\n", what);
    std::abort();
}

Grid SmallTable()
{
    // Two sizes of a table (a product group for "Varianten"), a chair, a lamp.
    const char* rows[][7] = {{"Nr (0)", "Name (1)", "Kategorie (2)", "Preis (3)",
                              "Artikelnummer (4)", "item_group_id (5)", "Farbe (6)"},
                             {"1", "Tisch rund", "Möbel>Tische", "1.299,90", "T-1", "T", "Eiche"},
                             {"2", "Stuhl", "Möbel>Stühle", "89,00", "S-1", "", "Weiß, Grau"},
                             {"3", "", "Licht", "ab 9,99", "L-1", "T", "Eiche|Buche"}};
    Grid grid(7, 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 7; ++c) {
            grid.SetCellUtf8(c, r, rows[r][c]);
        }
    }
    return grid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString name = QStringLiteral("fuzz.schritte");
    std::vector<StepFileLine> lines;
    try {
        lines = ParseStepFile(bytes, name);
    } catch (const Error&) {
        return 0;
    }
    for (const StepFileLine& line : lines) {
        const QByteArray written = StepLine(line.words).toUtf8();
        const std::vector<StepFileLine> again =
            ParseStepFile({written.constData(), static_cast<std::size_t>(written.size())}, name);
        if (line.words.isEmpty() || again.size() != 1 || again.front().words != line.words) {
            Fail("a line written and read again gives other words");
        }
    }
    CommandLine options;
    try {
        AddStepLines(lines, name, options);
    } catch (const Error&) {
        return 0;
    }
    Grid loaded = SmallTable();
    Grid filtered;
    FieldTexts fields;
    std::vector<Step> steps = options.steps;
    try {
        FindColumns(loaded, steps, name);
    } catch (const Error&) {
        const Grid before = SmallTable();
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                if (loaded.CellUtf8(c, r) != before.CellUtf8(c, r)) {
                    Fail("a column not found changed the table");
                }
            }
        }
        return 0;
    }
    quint32 tick = 1;
    TableRoles given{GivenRoles(loaded.ColCount()), GivenRoles()};
    try {
        // Each command's report is made as the batch prints it.
        const auto report = [](const QString& line) {
            if (line.isEmpty()) {
                Fail("an empty report line");
            }
        };
        if (!RunSteps(
                loaded, filtered, fields, steps, [&tick] { return tick++; }, report, {},
                [&given](const Step& step, const FieldTexts& read, const CommandRun&) {
                    FollowCommand(given, *step.command, read, step.values);
                })) {
            return 0;
        }
    } catch (const Error&) {
        return 0;
    }
    // The roles follow the columns: one role per column of the table, no
    // role twice, and the export for WooCommerce starts with a header the
    // importer reads as written.
    if (given.loaded.ColumnCount() != loaded.ColCount()) {
        Fail("the roles lost track of the columns");
    }
    const ColumnRoles found = FindRoles(loaded, given.loaded);
    for (std::size_t c = 0; c < found.roles.size(); ++c) {
        if (found.roles[c] != Role::None && found.roles[c] != Role::Attribute &&
            std::count(found.roles.begin(), found.roles.end(), found.roles[c]) != 1) {
            Fail("a role went to two columns");
        }
    }
    try {
        const std::optional<Grid> written = WooCommerceTable(loaded, found.roles, found.attributes);
        const std::string_view first = written->CellUtf8(0, 0);
        if (first.empty() || first.find_first_of("\",") != std::string_view::npos) {
            Fail("the first header of the export would be read wrong");
        }
    } catch (const Error&) {
    }
    return 0;
}
