/*
 * Runs step-file text through ParseStepFile and AddStepLines and compares the resulting
 * CommandLine with expected texts. Read flattens the steps and then the settings into one
 * QStringList, or gives the message of the Error thrown on the way, so a single table of cases
 * covers accepted and refused files alike. The second test goes the other way: StepLine turns
 * words into a line, and ParseStepFile must split that line into the same words.
 */
#include "model/error.h"
#include "qt_print.h"
#include "steps/command_line.h"
#include "steps/step_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// A file of steps read as "Arbeitsschritte anwenden" and --schritte read it:
// each step as "option values…" with its line and its number among the
// commands, or the message that refuses the file.
QStringList Read(const std::string& bytes)
{
    QStringList read;
    try {
        CommandLine line;
        AddStepLines(ParseStepFile(bytes, u"/home/jo/lieferant.schritte"_s),
                     u"/home/jo/lieferant.schritte"_s, line);
        for (const Step& step : line.steps) {
            const QString option =
                step.field != nullptr ? step.field->option : step.command->option;
            // Joining keeps an empty last value visible: "4=Marke X" and "" become "4=Marke X|".
            read += u"%1|%2 @%3 #%4"_s.arg(option, step.values.join(u'|'))
                        .arg(step.line)
                        .arg(step.number);
        }
        if (line.readAs == ReadAs::Utf8) {
            read += u"utf8"_s;
        }
        if (line.split) {
            read += u"split"_s;
        }
        if (line.importer) {
            read += ImporterOptionValue(*line.importer);
        }
        if (line.firstTick) {
            read += u"tick %1"_s.arg(*line.firstTick);
        }
    } catch (const Error& e) {
        read += e.Message();
    }
    return read;
}

TEST(StepFile, LinesInStepsOrAMessageOut)
{
    const QString at = u"Arbeitsschritte lieferant.schritte, "_s;
    // The length 17 carries the NUL case past its NUL, where a string built from the bare literal
    // would end. The literal broken after \xDF keeps the "e" out of the hex escape.
    const struct {
        const char* name;
        std::string bytes;
        QStringList read;
        bool messageGoesOn = false; // the message only starts so
    } cases[] = {
        {"a field belongs to the command after it",
         "\xEF\xBB\xBF# Kommentar\r\n\r\n--preisspalte 9=Preis\r\n--preis-clean\r\n--konvertiere\n",
         {u"--preisspalte|9=Preis @3 #1"_s, u"--preis-clean| @4 #1"_s, u"--konvertiere| @5 #2"_s}},
        {"quotes hold spaces and quotes",
         "  --kaufbutton \"Jetzt \"\"kaufen\"\"\"\t\n--filter-wert \"4=Marke X\" \"\"\n",
         {u"--kaufbutton|Jetzt \"kaufen\" @1 #1"_s, u"--filter-wert|4=Marke X| @2 #1"_s}},
        {"the settings of a file",
         "--utf8\n--zufall 7\n--teilen 1500\n--export-fuer woocommerce\n",
         {u"--teilen|1500 @3 #1"_s, u"utf8"_s, u"split"_s, u"woocommerce"_s, u"tick 7"_s}},
        {"an unknown option",
         "--db-erweitern\n--gibtsnicht\n",
         {at + u"Zeile 2: Unbekannte Option: --gibtsnicht"_s}},
        {"a value too few",
         "--preisspalte\n",
         {at + u"Zeile 1: Zu --preisspalte fehlt ein Wert"_s}},
        {"a value too many",
         "--preis-clean 4\n",
         {at + u"Zeile 1: Zu viele Werte für --preis-clean: 4"_s}},
        {"a wrong value of a setting",
         "--export-fuer shopify\n",
         {at + u"Zeile 1: --export-fuer kennt \"plugin\" und \"woocommerce\", nicht: shopify"_s}},
        {"an unknown role",
         "--rolle 3=Preis Preisschild\n",
         {at + u"Zeile 1: --rolle kennt keine Rolle \"Preisschild\"; bekannt sind: keine, "_s},
         true},
        {"what belongs on the command line",
         "--ausgabe /tmp\n",
         {at + u"Zeile 1: --ausgabe gehört in den Aufruf, nicht in die Arbeitsschritte."_s}},
        {"an open quote",
         "--konvertiere\n--kaufbutton \"Zum Shop\n",
         {at + u"Zeile 2: Ein Anführungszeichen wird nicht geschlossen."_s}},
        {"not UTF-8",
         "--kaufbutton Gr\xF6\xDF"
         "e\n",
         {at + u"Zeile 1: Die Zeile ist kein UTF-8-Text."_s}},
        {"NUL bytes",
         std::string("--kaufbutton a\0b\n", 17),
         {at + u"Zeile 1: Die Zeile enthält Nullbytes."_s}},
        {"a long line",
         "--kaufbutton " + std::string(70000, 'x'),
         {at + u"Zeile 1: Die Zeile ist zu lang."_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList read = Read(c.bytes);
        // The unknown role's message goes on to list the known roles, so only its start is
        // compared. The size check must abort first, as front() needs an entry.
        if (c.messageGoesOn) {
            ASSERT_EQ(read.size(), 1);
            EXPECT_TRUE(read.front().startsWith(c.read.front())) << read.front().toStdString();
        } else {
            EXPECT_EQ(read, c.read);
        }
    }
}

// What the recorder writes, the reader reads back word for word.
TEST(StepFile, AWrittenLineReadsBackAsItsWords)
{
    // Words that joining with spaces alone would not bring back: inner spaces and tabs, quotes, an
    // empty last word.
    const QList<QStringList> lines = {
        {u"--kaufbutton"_s, u"Zum Shop"_s},
        {u"--kategorie"_s, u"\"Neu\" & Sale"_s},
        {u"--filter-wert"_s, u"3=#1"_s, u""_s},
        {u"--neue-bezeichnung"_s, u"\uFEFFa\tb"_s},
    };
    for (const QStringList& words : lines) {
        const QByteArray text = StepLine(words).toUtf8();
        const std::vector<StepFileLine> read =
            ParseStepFile({text.constData(), static_cast<std::size_t>(text.size())}, u"x"_s);
        ASSERT_EQ(read.size(), 1u) << text.constData();
        EXPECT_EQ(read.front().words, words);
    }
}

} // namespace
