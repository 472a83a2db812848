// Weeks of a supplier's feed through "nur Änderungen" into a small shop
// that stores what WooCommerce's importer stores (woo_shop.h states its
// rules). After each week's files are imported the shop must hold exactly
// what a whole import of that week's feed into an empty shop would hold,
// and every product sent once and no longer in the feed as a draft: the
// shop after each week is written here by hand.
//
// The nightly job is weekly_job.h's.

#include "files.h"
#include "qt_print.h"
#include "weekly_job.h"

#include "session/session_check.h"
#include "shop/finding.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;
using namespace weekly;

namespace {

const QByteArray kHeader =
    "Artikelnummer;Produktname;Preis;Beschreibung;Kategorie;last_updated\r\n";
const QByteArray kW1 = kHeader + "A-1;Sneaker;59.90;Leicht;Herren>Schuhe;2026-11-01\r\n"
                                 "A-2;Stiefel;89.00;Warm;Herren>Schuhe;2026-11-01\r\n"
                                 "A-3;Tasche;49.95;Leder;Damen>Taschen;2026-11-01\r\n"
                                 "A-4;Matte;19.99;Rutschfest;Sport;2026-11-01\r\n";
// A price and a text changed, the rows in another order, A-4 dropped (a
// quarter: still within the limit), A-5 new; every time stamp new.
const QByteArray kW2 = kHeader + "A-3;Tasche;49.95;\"Leder, weich\";Damen>Taschen;2026-11-08\r\n"
                                 "A-1;Sneaker;54.90;Leicht;Herren>Schuhe;2026-11-08\r\n"
                                 "A-5;Sandale;29.00;Luftig;Damen>Schuhe;2026-11-08\r\n"
                                 "A-2;Stiefel;89.00;Warm;Herren>Schuhe;2026-11-08\r\n";
// The columns in another order, A-4 back with another price, and else only
// the time stamps, which WooCommerce never imports.
const QByteArray kW3 = "Produktname;last_updated;Artikelnummer;Kategorie;Preis;Beschreibung\r\n"
                       "Tasche;2026-11-15;A-3;Damen>Taschen;49.95;\"Leder, weich\"\r\n"
                       "Sneaker;2026-11-15;A-1;Herren>Schuhe;54.90;Leicht\r\n"
                       "Sandale;2026-11-15;A-5;Damen>Schuhe;29.00;Luftig\r\n"
                       "Stiefel;2026-11-15;A-2;Herren>Schuhe;89.00;Warm\r\n"
                       "Matte;2026-11-15;A-4;Sport;17.99;Rutschfest\r\n";
// A category renamed, spaces around a key.
const QByteArray kW4 = kHeader + "A-1;Sneaker;54.90;Leicht;Herren>Sneaker;2026-11-22\r\n"
                                 " A-2 ;Stiefel;89.00;Warm;Herren>Schuhe;2026-11-22\r\n"
                                 "A-3;Tasche;49.95;\"Leder, weich\";Damen>Taschen;2026-11-22\r\n"
                                 "A-4;Matte;17.99;Rutschfest;Sport;2026-11-22\r\n"
                                 "A-5;Sandale;29.00;Luftig;Damen>Schuhe;2026-11-22\r\n";
// A key twice: refused.
const QByteArray kW5 = kW4 + "A-3;Tasche XL;59.95;Gross;Damen>Taschen;2026-11-29\r\n";
// The week after: a price.
const QByteArray kW6 = kHeader + "A-1;Sneaker;54.90;Leicht;Herren>Sneaker;2026-12-06\r\n"
                                 "A-2;Stiefel;79.00;Warm;Herren>Schuhe;2026-12-06\r\n"
                                 "A-3;Tasche;49.95;\"Leder, weich\";Damen>Taschen;2026-12-06\r\n"
                                 "A-4;Matte;17.99;Rutschfest;Sport;2026-12-06\r\n"
                                 "A-5;Sandale;29.00;Luftig;Damen>Schuhe;2026-12-06\r\n";

woo::Product P(const QString& sku, const QString& name, const QString& price,
               const QString& description, const QString& category,
               const QString& status = u"publish"_s)
{
    return {{{u"sku"_s, sku},
             {u"name"_s, name},
             {u"regular_price"_s, price},
             {u"description"_s, description},
             {u"category_ids"_s, category}},
            status};
}

// The shop after each week, by hand.
const Shop kShop1 = {
    {u"A-1"_s, P(u"A-1"_s, u"Sneaker"_s, u"59.90"_s, u"Leicht"_s, u"Herren > Schuhe"_s)},
    {u"A-2"_s, P(u"A-2"_s, u"Stiefel"_s, u"89.00"_s, u"Warm"_s, u"Herren > Schuhe"_s)},
    {u"A-3"_s, P(u"A-3"_s, u"Tasche"_s, u"49.95"_s, u"Leder"_s, u"Damen > Taschen"_s)},
    {u"A-4"_s, P(u"A-4"_s, u"Matte"_s, u"19.99"_s, u"Rutschfest"_s, u"Sport"_s)},
};
const Shop kShop2 = {
    {u"A-1"_s, P(u"A-1"_s, u"Sneaker"_s, u"54.90"_s, u"Leicht"_s, u"Herren > Schuhe"_s)},
    {u"A-2"_s, P(u"A-2"_s, u"Stiefel"_s, u"89.00"_s, u"Warm"_s, u"Herren > Schuhe"_s)},
    {u"A-3"_s, P(u"A-3"_s, u"Tasche"_s, u"49.95"_s, u"Leder, weich"_s, u"Damen > Taschen"_s)},
    {u"A-4"_s, P(u"A-4"_s, u"Matte"_s, u"19.99"_s, u"Rutschfest"_s, u"Sport"_s, u"draft"_s)},
    {u"A-5"_s, P(u"A-5"_s, u"Sandale"_s, u"29.00"_s, u"Luftig"_s, u"Damen > Schuhe"_s)},
};
const Shop kShop3 = {
    {u"A-1"_s, P(u"A-1"_s, u"Sneaker"_s, u"54.90"_s, u"Leicht"_s, u"Herren > Schuhe"_s)},
    {u"A-2"_s, P(u"A-2"_s, u"Stiefel"_s, u"89.00"_s, u"Warm"_s, u"Herren > Schuhe"_s)},
    {u"A-3"_s, P(u"A-3"_s, u"Tasche"_s, u"49.95"_s, u"Leder, weich"_s, u"Damen > Taschen"_s)},
    {u"A-4"_s, P(u"A-4"_s, u"Matte"_s, u"17.99"_s, u"Rutschfest"_s, u"Sport"_s)},
    {u"A-5"_s, P(u"A-5"_s, u"Sandale"_s, u"29.00"_s, u"Luftig"_s, u"Damen > Schuhe"_s)},
};
const Shop kShop4 = {
    {u"A-1"_s, P(u"A-1"_s, u"Sneaker"_s, u"54.90"_s, u"Leicht"_s, u"Herren > Sneaker"_s)},
    {u"A-2"_s, P(u"A-2"_s, u"Stiefel"_s, u"89.00"_s, u"Warm"_s, u"Herren > Schuhe"_s)},
    {u"A-3"_s, P(u"A-3"_s, u"Tasche"_s, u"49.95"_s, u"Leder, weich"_s, u"Damen > Taschen"_s)},
    {u"A-4"_s, P(u"A-4"_s, u"Matte"_s, u"17.99"_s, u"Rutschfest"_s, u"Sport"_s)},
    {u"A-5"_s, P(u"A-5"_s, u"Sandale"_s, u"29.00"_s, u"Luftig"_s, u"Damen > Schuhe"_s)},
};
const Shop kShop6 = {
    {u"A-1"_s, P(u"A-1"_s, u"Sneaker"_s, u"54.90"_s, u"Leicht"_s, u"Herren > Sneaker"_s)},
    {u"A-2"_s, P(u"A-2"_s, u"Stiefel"_s, u"79.00"_s, u"Warm"_s, u"Herren > Schuhe"_s)},
    {u"A-3"_s, P(u"A-3"_s, u"Tasche"_s, u"49.95"_s, u"Leder, weich"_s, u"Damen > Taschen"_s)},
    {u"A-4"_s, P(u"A-4"_s, u"Matte"_s, u"17.99"_s, u"Rutschfest"_s, u"Sport"_s)},
    {u"A-5"_s, P(u"A-5"_s, u"Sandale"_s, u"29.00"_s, u"Luftig"_s, u"Damen > Schuhe"_s)},
};

Shop AllDrafts(Shop shop)
{
    for (auto& [sku, product] : shop) {
        product.status = u"draft"_s;
    }
    return shop;
}

std::map<QString, QByteArray> FolderBytes(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : FilesIn(folder)) {
        files[name] = ReadAll(QDir(folder).filePath(name));
    }
    return files;
}

TEST(WeeklyShop, EveryWeekTheShopHoldsWhatAWholeImportWould)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop1);

    ASSERT_EQ(job.Night(2, kW2), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop2);
    EXPECT_TRUE(job.notices.back().startsWith(
        u"Nur Änderungen seit dem Export vom 2026-11-02 03:00: 1 neu, 2 geändert, 1 entfernt, "
        "1 unverändert. In dieser Folge importieren: export_geaendert.csv mit"_s))
        << job.notices.join(u'\n').toStdString();

    // Columns moved and time stamps only: nothing changed but A-4's return.
    ASSERT_EQ(job.Night(3, kW3), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop3);
    EXPECT_TRUE(job.notices.back().startsWith(
        u"Nur Änderungen seit dem Export vom 2026-11-09 03:00: 0 neu, 0 geändert, 1 wieder da, "
        "0 entfernt, 4 unverändert."_s))
        << job.notices.join(u'\n').toStdString();

    ASSERT_EQ(job.Night(4, kW4), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop4);

    // A key twice: nothing written, the state and files stay; the week after
    // takes up from the last export.
    const std::map<QString, QByteArray> before = FolderBytes(job.Folder());
    ASSERT_EQ(job.Night(5, kW5), Ran::Refused);
    EXPECT_TRUE(job.message.contains(u"Artikelnummer \"A-3\" steht schon in Zeile 3"_s))
        << job.message.toStdString();
    EXPECT_EQ(FolderBytes(job.Folder()), before);
    ASSERT_EQ(job.Night(6, kW6), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop6);

    // A feed with its header alone (a download cut short) empties nothing.
    const std::map<QString, QByteArray> week6 = FolderBytes(job.Folder());
    ASSERT_EQ(job.Night(7, kHeader), Ran::Refused);
    EXPECT_EQ(job.message, u"5 von 5 Produkten würden entfernt (die Tabelle hat keine Datenzeile: "
                           "eine abgebrochene Übertragung oder eine gekürzte Datei?). Es wurde "
                           "nichts exportiert; der Exportstand bleibt, wie er war."_s);
    EXPECT_EQ(FolderBytes(job.Folder()), week6);
    EXPECT_EQ(job.shop.products, kShop6);

    // Given the limit, it does: every product a draft; and back a week later.
    ASSERT_EQ(job.Night(8, kHeader, 100), Ran::Done);
    EXPECT_EQ(job.shop.products, AllDrafts(kShop6));
    ASSERT_EQ(job.Night(9, kW6), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop6);
    EXPECT_TRUE(job.notices.back().contains(u"0 geändert, 5 wieder da, 0 entfernt"_s))
        << job.notices.join(u'\n').toStdString();
}

// More than a quarter gone is refused unless the limit allows it; a
// quarter is not more.
TEST(WeeklyShop, TheLimitOnRemovals)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    const QByteArray half = kHeader + "A-1;Sneaker;59.90;Leicht;Herren>Schuhe;2026-11-01\r\n"
                                      "A-2;Stiefel;89.00;Warm;Herren>Schuhe;2026-11-01\r\n";
    ASSERT_EQ(job.Night(2, half), Ran::Refused);
    EXPECT_EQ(job.message, u"2 von 4 Produkten würden entfernt (mehr als 25 % der Produkte des "
                           "letzten Exports). Es wurde nichts exportiert; der Exportstand bleibt, "
                           "wie er war."_s);
    EXPECT_EQ(job.shop.products, kShop1);
    ASSERT_EQ(job.Night(2, half, 50), Ran::Done);
    Shop expected = kShop1;
    expected[u"A-3"_s].status = u"draft"_s;
    expected[u"A-4"_s].status = u"draft"_s;
    EXPECT_EQ(job.shop.products, expected);
}

// The temporary files of a run killed before its commit began go with the
// next run; a journal that is no journal of this program too.
TEST(WeeklyShop, WhatAKilledRunLeftIsCleared)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    const QDir folder(job.Folder());
    WriteFile(folder.filePath(u"export_neu.csv.Ab3dE9.tmp"_s), "halb");
    WriteFile(folder.filePath(u"exportstand.tabulon.x1Y2z3.tmp"_s), "halb");
    WriteFile(folder.filePath(QString::fromUtf16(kCommitJournal)), "put\t../x\t/etc/passwd\n");
    WriteFile(folder.filePath(u"notizen.txt.Ab3dE9.tmp"_s), "nicht von uns");
    ASSERT_EQ(job.Night(2, kW2), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop2);
    EXPECT_EQ(FilesIn(job.Folder()),
              (QStringList{u"export_entfernt.csv"_s, u"export_geaendert.csv"_s, u"export_neu.csv"_s,
                           u"exportstand.tabulon"_s, u"notizen.txt.Ab3dE9.tmp"_s}));
}

// The files of an export go into "frueher" when the next export of changes
// replaces them; ten are kept.
TEST(WeeklyShop, TheLastTenExportsOfChangesAreKept)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    for (int week = 2; week <= 14; ++week) {
        ASSERT_EQ(job.Night(week, week % 2 == 0 ? kW2 : kW1), Ran::Done);
    }
    const QDir kept(QDir(job.Folder()).filePath(u"frueher"_s));
    const QStringList folders = kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(folders.size(), 10);
    // Weeks 4 to 13, the ten newest; week 14's are in place.
    EXPECT_EQ(folders.front(), Night(4).toString(u"yyyy-MM-dd_HH-mm-ss"_s));
    EXPECT_EQ(folders.back(), Night(13).toString(u"yyyy-MM-dd_HH-mm-ss"_s));
    EXPECT_EQ(
        FilesIn(kept.filePath(folders.back())),
        (QStringList{u"export_entfernt.csv"_s, u"export_geaendert.csv"_s, u"export_neu.csv"_s}));
    EXPECT_TRUE(job.notices.back().contains(u"Die Dateien des Exports davor liegen unter %1"_s.arg(
        QDir::toNativeSeparators(kept.filePath(folders.back())))))
        << job.notices.join(u'\n').toStdString();
}

} // namespace

namespace {

QByteArray Renamed(QByteArray feed, const QByteArray& from, const QByteArray& to)
{
    const qsizetype end = feed.indexOf("\r\n");
    return feed.left(end).replace(from, to) + feed.mid(end);
}

// The supplier renames the key column in the week a product is dropped,
// then renames it back: the same column, since its values are; the export
// stays one of changes, and the product gone is a draft either way.
TEST(WeeklyShop, AKeyColumnRenamedIsTheSameColumn)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    ASSERT_EQ(job.Night(2, Renamed(kW2, "Artikelnummer", "Art.-Nr.")), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop2);
    EXPECT_TRUE(job.notices.back().startsWith(u"Nur Änderungen seit dem Export vom 2026-11-02"_s))
        << job.notices.join(u'\n').toStdString();
    ASSERT_EQ(job.Night(3, kW3), Ran::Done);
    EXPECT_EQ(job.shop.products, kShop3);
    EXPECT_TRUE(job.notices.back().contains(u"0 geändert, 1 wieder da, 0 entfernt"_s))
        << job.notices.join(u'\n').toStdString();
    // Another column as the key is no rename: everything is written.
    ASSERT_EQ(job.Night(4, kW4, 100, std::nullopt, {u"--rolle"_s, u"1=Produktname"_s, u"SKU"_s}),
              Ran::Done);
    EXPECT_TRUE(job.notices.back().contains(u"der letzte Export hatte eine andere "
                                            "Schlüsselspalte (Artikelnummer)"_s))
        << job.notices.join(u'\n').toStdString();
}

} // namespace

namespace {

// Started over (the state removed, as the guide says to start anew) after a
// product was dropped: the shop still holds it as a draft, and when it comes
// back it is published with its fields, although the state knows it not.
TEST(WeeklyShop, AProductTheStateDoesNotKnowStillArrives)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    ASSERT_EQ(job.Night(2, kW2), Ran::Done);
    ASSERT_TRUE(QFile::remove(QDir(job.Folder()).filePath(u"exportstand.tabulon"_s)));
    ASSERT_EQ(job.Night(3, kW2), Ran::Done); // whole: export.csv
    EXPECT_EQ(job.shop.products, kShop2);
    ASSERT_EQ(job.Night(4, kW3), Ran::Done);
    EXPECT_TRUE(job.notices.back().contains(u"1 neu"_s)) << job.notices.join(u'\n').toStdString();
    EXPECT_EQ(job.shop.products, kShop3);
}

} // namespace

namespace {

// The supplier drops the description column: every row counts as changed,
// the shop keeps the descriptions it has (an update leaves the fields of
// columns the file has not), and the notice and "Prüfen" say so.
TEST(WeeklyShop, ARoleColumnGoneIsNamed)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    QByteArray w2 = "Artikelnummer;Produktname;Preis;Kategorie;last_updated\r\n"
                    "A-1;Sneaker;54.90;Herren>Schuhe;2026-11-08\r\n"
                    "A-2;Stiefel;89.00;Herren>Schuhe;2026-11-08\r\n"
                    "A-3;Tasche;49.95;Damen>Taschen;2026-11-08\r\n"
                    "A-4;Matte;19.99;Sport;2026-11-08\r\n";
    const QString gone = u"Spalte \"Beschreibung\" (Description) fehlt seit dem letzten Export: "
                         "der Shop behält die Beschreibungen, die er hat."_s;

    // "Prüfen" of the week's table before its export into the folder.
    const QString feed = QDir(job.Folder()).filePath(u"../woche2.csv"_s);
    WriteFile(feed, w2);
    Session session;
    session.loaded = ImportFeedFile(feed, {})->table;
    session.steps.Start({}, ReadAs::Automatic, session.loaded);
    ExportSettings woo;
    woo.importer = Importer::WooCommerce;
    const std::optional<std::vector<Finding>> findings =
        CheckForExport(session, Table::Loaded, woo, job.Folder());
    ASSERT_TRUE(findings);
    ASSERT_EQ(findings->size(), std::size_t{1});
    EXPECT_EQ(FindingLine(session.loaded, findings->back()), u"Warnung: "_s + gone);

    ASSERT_EQ(job.Night(2, w2), Ran::Done);
    EXPECT_TRUE(job.notices.back().contains(u'\n' + gone + u'\n'))
        << job.notices.join(u'\n').toStdString();
    Shop expected = kShop1;
    expected[u"A-1"_s].fields[u"regular_price"_s] = u"54.90"_s;
    EXPECT_EQ(job.shop.products, expected);
}

} // namespace

namespace {

// Many exports in one second keep apart and the ten newest stay, also past
// the ninth of that second ("…_10" is newer than "…_9").
TEST(WeeklyShop, ManyExportsInOneSecondAreKeptInTheirOrder)
{
    Job job;
    ASSERT_EQ(job.Night(1, kW1), Ran::Done);
    for (int run = 0; run < 12; ++run) {
        ASSERT_EQ(job.Night(2, run % 2 == 0 ? kW2 : kW1), Ran::Done);
    }
    const QString second = Night(2).toString(u"yyyy-MM-dd_HH-mm-ss"_s);
    QStringList expected;
    for (int n = 2; n <= 11; ++n) {
        expected += second + u'_' + QString::number(n);
    }
    QStringList kept = QDir(QDir(job.Folder()).filePath(u"frueher"_s))
                           .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    kept.sort();
    expected.sort();
    EXPECT_EQ(kept, expected);
}

} // namespace
