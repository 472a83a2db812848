// What WooCommerce's importer stores from the batch program's export for it:
// small feeds prepared as a user would, each export read by the importer's
// own rules (woo_reading.h) and compared with the fields and values written
// here by hand.
#include "batch_process.h"
#include "files.h"
#include "woo_reading.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Stored = QMap<QString, QString>;
// QTest hands each column's type around through the meta-type system, so the map is declared to it
// here, at global scope and ahead of its first use as a column. The alias also serves the macro:
// written out, the comma in the map's type would be read as parting two macro arguments.
Q_DECLARE_METATYPE(Stored)

namespace {

// Two products in two sizes each, a product in one size and a pair of socks
// without a group, in Google Shopping's columns (separated by ";" here, as
// the load reads them).
QByteArray GoogleFeedWithGroups()
{
    // Three tests rely on these rows by position and value. The two rows of SH-2 are parted by the
    // sandal, so grouping cannot lean on neighbouring rows; their second price is the lower one
    // (89.00, then 79.00), so taking the first row's price would show. The sandal has a group of
    // one row, the socks an empty group and an empty size.
    return "id;title;description;link;image_link;price;brand;item_group_id;color;size\r\n"
           "SH-1-40;Laufschuh Pro Rot 40;Leicht;https://shop.example/p/1-40;"
           "https://shop.example/1-40.jpg;59.90;Lauf & Co;SH-1;Rot;40\r\n"
           "SH-1-41;Laufschuh Pro Rot 41;Leicht;https://shop.example/p/1-41;"
           "https://shop.example/1-41.jpg;59.90;Lauf & Co;SH-1;Rot;41\r\n"
           "SH-2-40;Wanderschuh Blau 40;Fest;https://shop.example/p/2-40;"
           "https://shop.example/2-40.jpg;89.00;Lauf & Co;SH-2;Blau;40\r\n"
           "SH-3-44;Sandale 44;Luftig;https://shop.example/p/3-44;"
           "https://shop.example/3-44.jpg;29.90;Lauf & Co;SH-3;Braun;44\r\n"
           "SH-2-42;Wanderschuh Blau 42;Fest;https://shop.example/p/2-42;"
           "https://shop.example/2-42.jpg;79.00;Lauf & Co;SH-2;Blau;42\r\n"
           "SO-1;Socken;Warm;https://shop.example/p/so;https://shop.example/so.jpg;4.90;"
           "Lauf & Co;;Weiß;\r\n";
}

// What WooCommerce stores from the batch's export of `feed` with `options`.
woo::Import ReadExport(QTemporaryDir& dir, const QByteArray& feed, const QStringList& options)
{
    // The caller owns the directory and must keep it alive while it needs the files: feed and
    // export lie in it and go when it is destroyed.
    const QString file = dir.filePath(u"feed.csv"_s);
    WriteFile(file, feed);
    // The feed's name stands last, after the test's own options. The options keep the order in
    // which the test lists them, which matters where one prepares the next, as a price column does
    // for its cleaning.
    const BatchRun run = Batch(QStringList{u"--utf8"_s, u"--ausgabe"_s, dir.filePath(u"export"_s),
                                           u"--export-fuer"_s, u"woocommerce"_s} +
                               options + QStringList{file});
    // QVERIFY2 cannot be used here: on failure it returns without a value, and this function
    // returns an import. The program's messages go to the log instead, and the callers notice a
    // failed run by their check of the row count.
    if (run.code != 0) {
        qWarning() << run.err;
    }
    return woo::Read(ReadAll(dir.filePath(u"export/export.csv"_s)));
}

} // namespace

// QTest finds the private slots through the meta-object and runs each as a test of its own; a slot
// ending in _data feeds the slot of the same name. Every test that exports does so in a temporary
// directory of its own, so no test depends on another's files or on their order.
class WooCommerceReadingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before eachFeedGoesInAsMeant and then runs that test once per row. A row
    // holds a feed with one product, the extra options, and the complete set of fields expected
    // for it. As the whole map is compared, a column that should not be mapped is tested simply by
    // leaving its field out of the map.
    void eachFeedGoesInAsMeant_data()
    {
        // Names and types here must agree with the QFETCH lines of the test, which are matched at
        // run time and not by the compiler. The values streamed into a row follow the order of
        // these three calls.
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<Stored>("stored");

        // Fields the user never used for a command give no role.
        QTest::newRow("fields nobody used")
            << QByteArray("Artikelnummer;Produktname;Kategorie;Preis;Bilder;Deeplink;Beschreibung;"
                          "Hersteller\r\n"
                          "A-1;Sneaker Classic;Herren>Schuhe;1.299,90;https://bilder.example/1.jpg;"
                          "https://shop.example/p/1;Bequem;Lederwerk\r\n")
            << QStringList{u"--produktname-spalte"_s,
                           u"1"_s,
                           u"--kategorie-spalte"_s,
                           u"2"_s,
                           u"--konvertiere"_s,
                           u"--preisspalte"_s,
                           u"3"_s,
                           u"--preis-clean"_s,
                           u"--db-erweitern"_s}
            << Stored{{u"sku"_s, u"A-1"_s},
                      {u"name"_s, u"Sneaker Classic"_s},
                      {u"category_ids"_s, u"Herren > Schuhe"_s},
                      {u"regular_price"_s, u"1299.90"_s},
                      {u"images"_s, u"https://bilder.example/1.jpg"_s},
                      {u"product_url"_s, u"https://shop.example/p/1"_s},
                      {u"description"_s, u"Bequem"_s},
                      {u"type"_s, u"external"_s},
                      {u"button_text"_s, u"Zum Shop"_s},
                      // "Hersteller" is the brand: the global attribute "Marke".
                      {u"attributes:name1"_s, u"Marke"_s},
                      {u"attributes:value1"_s, u"Lederwerk"_s},
                      {u"attributes:visible1"_s, u"1"_s},
                      {u"attributes:taxonomy1"_s, u"1"_s}};
        // One cell with two tags parted by "|" is expected as a list parted by a comma:
        // "Leder|Sommer" becomes "Leder,Sommer". A category_ids made from the same column would be
        // one field too many and fail the comparison. Without --db-erweitern there is no "type"
        // and no "button_text" either.
        QTest::newRow("tags where the category field starts")
            << QByteArray("Artikelnummer;Produktname;Preis;Tags;Bilder\r\n"
                          "A-1;Sneaker;19.90;Leder|Sommer;https://bilder.example/1.jpg\r\n")
            << QStringList{}
            << Stored{{u"sku"_s, u"A-1"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"regular_price"_s, u"19.90"_s},
                      {u"tag_ids"_s, u"Leder,Sommer"_s},
                      {u"images"_s, u"https://bilder.example/1.jpg"_s}};

        // The first header stands right after the byte-order mark.
        QTest::newRow("the EAN first")
            << QByteArray("EAN;Produktname;Preis\r\n4006381333931;Sneaker;19.90\r\n")
            << QStringList{}
            << Stored{{u"global_unique_id"_s, u"4006381333931"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"regular_price"_s, u"19.90"_s}};
        // The same position as in the row above, with a price in place of the number: the column
        // right after the byte-order mark must be recognised by its header as well as any later
        // one.
        QTest::newRow("the price first")
            << QByteArray("Preis;Produktname\r\n19.90;Sneaker\r\n") << QStringList{}
            << Stored{{u"regular_price"_s, u"19.90"_s}, {u"name"_s, u"Sneaker"_s}};

        // The tags "Tagge Daten" made win over the supplier's; a length
        // from 5 to 5 takes every word of five letters.
        QTest::newRow("two tag columns")
            << QByteArray("Artikelnummer;Produktname;Tags\r\nA-1;Stuhl Eiche massiv;Möbel\r\n")
            << QStringList{u"--tag-min"_s, u"5"_s, u"--tag-max"_s, u"5"_s, u"--tagge"_s}
            << Stored{{u"sku"_s, u"A-1"_s},
                      {u"name"_s, u"Stuhl Eiche massiv"_s},
                      {u"tag_ids"_s, u"Stuhl,Eiche"_s}};

        // "id" would be the shop's own product ID, "Meta: ..." and
        // "Attribute 1 name" its patterns: none of them is mapped.
        QTest::newRow("the shop's own names")
            << QByteArray("id;Title;Price;Quantity;Meta: farbe;Attribute 1 name\r\n"
                          "17;Sneaker;19.90;5;rot;Farbe\r\n")
            << QStringList{}
            << Stored{{u"name"_s, u"Sneaker"_s},
                      {u"regular_price"_s, u"19.90"_s},
                      {u"stock_quantity"_s, u"5"_s}};

        // The backslashes are doubled for C++: the description really holds D:\neu\setup.exe, the
        // short description C:\\neu with two. In both, a backslash stands before an n, a pair that
        // can be taken for a line break, so the text has to come back character for character.
        QTest::newRow("a backslash before n")
            << QByteArray("Artikelnummer;Produktname;Beschreibung;Kurzbeschreibung\r\n"
                          "A-1;Treiber;Treiber unter D:\\neu\\setup.exe;C:\\\\neu\r\n")
            << QStringList{}
            << Stored{{u"sku"_s, u"A-1"_s},
                      {u"name"_s, u"Treiber"_s},
                      {u"description"_s, u"Treiber unter D:\\neu\\setup.exe"_s},
                      {u"short_description"_s, u"C:\\\\neu"_s}};

        // The price keeps its role after the column before it is deleted.
        QTest::newRow("a deleted column")
            << QByteArray("Artikelnummer;Produktname;Marke;Kategorie;Preis;Bilder;Beschreibung\r\n"
                          "A-1;Sneaker;Lederwerk;Herren>Schuhe;1.299,90;"
                          "https://bilder.example/1.jpg;Bequem\r\n")
            << QStringList{u"--db-erweitern"_s, u"--preisspalte"_s,     u"4"_s,
                           u"--preis-clean"_s,  u"--loesche-spalten"_s, u"2"_s}
            << Stored{{u"sku"_s, u"A-1"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"category_ids"_s, u"Herren>Schuhe"_s},
                      {u"regular_price"_s, u"1299.90"_s},
                      {u"images"_s, u"https://bilder.example/1.jpg"_s},
                      {u"description"_s, u"Bequem"_s},
                      {u"type"_s, u"external"_s},
                      {u"button_text"_s, u"Zum Shop"_s}};

        // An affiliate network's feed: the tracked link, the advertiser's
        // full-size image and the selling price win.
        QTest::newRow("Awin")
            << QByteArray("merchant_id;merchant_name;aw_product_id;aw_deep_link;image_url;"
                          "aw_image_url;merchant_image_url;product_name;description;"
                          "merchant_deep_link;search_price;rrp_price;merchant_category;ean\r\n"
                          "30347;Schuhhaus;123456;https://www.awin1.com/pclick.php?p=123456;"
                          "https://img.example/s.jpg;https://images2.productserve.com/s.jpg;"
                          "https://schuhhaus.example/gross.jpg;Sneaker;Bequem;"
                          "https://schuhhaus.example/p/1;19.90;29.90;Herren > Schuhe;"
                          "4006381333931\r\n")
            << QStringList{u"--db-erweitern"_s}
            << Stored{{u"product_url"_s, u"https://www.awin1.com/pclick.php?p=123456"_s},
                      {u"images"_s, u"https://schuhhaus.example/gross.jpg"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"description"_s, u"Bequem"_s},
                      {u"regular_price"_s, u"19.90"_s},
                      {u"category_ids"_s, u"Herren > Schuhe"_s},
                      {u"global_unique_id"_s, u"4006381333931"_s},
                      {u"type"_s, u"external"_s},
                      {u"button_text"_s, u"Zum Shop"_s}};
        // Google Shopping's text feed: tabs between the fields, prices with
        // their currency, the stock status in Google's words.
        QTest::newRow("Google Shopping's text feed")
            << QByteArray("id\ttitle\tdescription\tlink\timage_link\tprice\tsale_price\t"
                          "availability\tproduct_type\r\n"
                          "SH-1\tSneaker\tBequem\thttps://shop.example/p/1\t"
                          "https://shop.example/1.jpg\t29.90 EUR\t19.90 EUR\tout_of_stock\t"
                          "Herren > Schuhe\r\n")
            // Both prices cleaned; the later "Clean" would take the role of
            // the regular price, so the roles are given as the dialog does.
            << QStringList{u"--preisspalte"_s, u"5"_s, u"--preis-clean"_s,
                           u"--preisspalte"_s, u"6"_s, u"--preis-clean"_s,
                           u"--rolle"_s,       u"5"_s, u"Regular price"_s,
                           u"--rolle"_s,       u"6"_s, u"Sale price"_s}
            << Stored{{u"sku"_s, u"SH-1"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"description"_s, u"Bequem"_s},
                      {u"product_url"_s, u"https://shop.example/p/1"_s},
                      {u"images"_s, u"https://shop.example/1.jpg"_s},
                      {u"regular_price"_s, u"29.90"_s},
                      {u"sale_price"_s, u"19.90"_s},
                      // "0": out of stock (see WooCommerceStock in the shop's tests)
                      {u"stock_status"_s, u"0"_s},
                      {u"category_ids"_s, u"Herren > Schuhe"_s}};
        // No options are needed here: the headers alone give the roles. Two columns are expected
        // to leave no trace, additional_image_link (images holds 1.jpg only) and
        // google_product_category; the category comes from product_type. The EAN is found under
        // gtin and the brand becomes the first attribute.
        QTest::newRow("Google Shopping")
            << QByteArray("id;title;description;link;image_link;additional_image_link;price;"
                          "sale_price;brand;gtin;mpn;google_product_category;product_type\r\n"
                          "SH-1;Sneaker;Bequem;https://shop.example/p/1;https://shop.example/1.jpg;"
                          "https://shop.example/2.jpg;29.90;19.90;Lederwerk;4006381333931;LW-1;187;"
                          "Herren > Schuhe\r\n")
            << QStringList{} // "id" beside title, link and image_link is the merchant's own
                             // item number: its SKU
            << Stored{{u"sku"_s, u"SH-1"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"description"_s, u"Bequem"_s},
                      {u"product_url"_s, u"https://shop.example/p/1"_s},
                      {u"images"_s, u"https://shop.example/1.jpg"_s},
                      {u"regular_price"_s, u"29.90"_s},
                      {u"sale_price"_s, u"19.90"_s},
                      {u"global_unique_id"_s, u"4006381333931"_s},
                      {u"mpn"_s, u"LW-1"_s},
                      {u"category_ids"_s, u"Herren > Schuhe"_s},
                      {u"attributes:name1"_s, u"Marke"_s},
                      {u"attributes:value1"_s, u"Lederwerk"_s},
                      {u"attributes:visible1"_s, u"1"_s},
                      {u"attributes:taxonomy1"_s, u"1"_s}};
        // Headers in camel case and in the plural (imageUrls, categoryPath, eans) are recognised
        // too. The category stays "Herren>Schuhe" as the feed wrote it; the spaces around ">" in
        // the first row of this table come with --konvertiere, which is not given here.
        QTest::newRow("a marketplace export")
            << QByteArray("sku;title;url;imageUrls;categoryPath;price;eans\r\n"
                          "M-1;Sneaker;https://shop.example/p/1;https://shop.example/1.jpg;"
                          "Herren>Schuhe;19.90;4006381333931\r\n")
            << QStringList{}
            << Stored{{u"sku"_s, u"M-1"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"product_url"_s, u"https://shop.example/p/1"_s},
                      {u"images"_s, u"https://shop.example/1.jpg"_s},
                      {u"category_ids"_s, u"Herren>Schuhe"_s},
                      {u"regular_price"_s, u"19.90"_s},
                      {u"global_unique_id"_s, u"4006381333931"_s}};

        // A role chosen by name, German or WooCommerce's.
        QTest::newRow("a role chosen")
            << QByteArray("Artikelnummer;Produktname;Beschreibung;Hinweis\r\n"
                          "A-1;Sneaker;Kurz und gut;Leder\r\n")
            << QStringList{u"--rolle"_s, u"2=Beschreibung"_s, u"Short description"_s,
                           u"--rolle"_s, u"3=Hinweis"_s,      u"beschreibung"_s}
            << Stored{{u"sku"_s, u"A-1"_s},
                      {u"name"_s, u"Sneaker"_s},
                      {u"short_description"_s, u"Kurz und gut"_s},
                      {u"description"_s, u"Leder"_s}};
    }
    // Runs the batch program on one row's feed and compares the single product read back. It
    // builds the same command as ReadExport but checks the exit code itself, so that a failed run
    // ends the test with the program's own message.
    void eachFeedGoesInAsMeant()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QStringList, options);
        QFETCH(Stored, stored);
        // Made anew for each data row, as the slot is called once per row; an export from an
        // earlier row can therefore not be read by mistake.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"feed.csv"_s);
        WriteFile(file, feed);
        const BatchRun run =
            Batch(QStringList{u"--utf8"_s, u"--ausgabe"_s, dir.filePath(u"export"_s),
                              u"--export-fuer"_s, u"woocommerce"_s} +
                  options + QStringList{file});
        // Must come before the export is read: after a failed run there may be no file, and the
        // comparisons below would then hide the real cause.
        QVERIFY2(run.code == 0, qPrintable(run.err));

        const woo::Import read = woo::Read(ReadAll(dir.filePath(u"export/export.csv"_s)));
        QStringList mapped;
        // Two columns mapped to the same field would not show in the comparison below, since a map
        // keeps one value per key. If two headers both led to "images", the map would still hold a
        // single "images"; only this pass over the header's fields tells. An empty entry is a
        // column that is not mapped, and there may be several of those.
        for (const QString& field : read.fields) {
            if (!field.isEmpty()) {
                QVERIFY2(!mapped.contains(field), qPrintable(u"twice: "_s + field));
                mapped += field;
            }
        }
        // Guards the next line, as front() of an empty vector is undefined. The size is written as
        // std::size_t because QCOMPARE wants both sides to be of one type.
        QCOMPARE(read.rows.size(), std::size_t{1});
        // Equality of the whole maps: a missing field, an extra field and a wrong value all fail
        // here.
        QCOMPARE(read.rows.front(), stored);
    }

    // An affiliate feed's colour, size and brand reach the shop as global
    // attributes, which its filters list; a cell's list ("40, 41",
    // "Blau|Grün") as the attribute's values.
    void colourSizeAndBrandBecomeTheShopsFilters()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"awin.csv"_s);
        // The cells cover the ways a list is written: "40, 41,42" with and without a space after
        // the comma, and "Blau|Grün" with a bar. The lone "41" and "Rot" make sure that a single
        // value stays a list of one.
        WriteFile(file, "merchant_product_id;product_name;search_price;colour;size;brand_name;"
                        "aw_deep_link\r\n"
                        "S-1;Laufschuh;59.90;Rot;40, 41,42;Lauf & Co;https://www.awin1.com/p?1\r\n"
                        "S-2;Laufschuh;59.90;Blau|Grün;41;Lauf & Co;https://www.awin1.com/p?2\r\n");
        const BatchRun run =
            Batch({u"--utf8"_s, u"--ausgabe"_s, dir.filePath(u"export"_s), u"--export-fuer"_s,
                   u"woocommerce"_s, u"--db-erweitern"_s, file});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const woo::Import read = woo::Read(ReadAll(dir.filePath(u"export/export.csv"_s)));
        QCOMPARE(read.rows.size(), std::size_t{2});
        // Builds an expected attribute as an ordinary product has it: no default value, and
        // therefore not one to choose variations by.
        const auto global = [](const QString& name, const QStringList& values) {
            return woo::Attribute{name, values, true, true, {}, false};
        };
        // The vectors are compared in order, and that order is not the feed's: its columns run
        // colour, size, brand, yet the brand is expected in the middle. The names colour and size
        // are kept from the headers, while brand_name turns into "Marke". The parentheses around
        // the braced list keep its commas from splitting the macro's arguments.
        QCOMPARE(woo::Attributes(read.rows[0]),
                 (std::vector<woo::Attribute>{global(u"colour"_s, {u"Rot"_s}),
                                              global(u"Marke"_s, {u"Lauf & Co"_s}),
                                              global(u"size"_s, {u"40"_s, u"41"_s, u"42"_s})}));
        QCOMPARE(woo::Attributes(read.rows[1]),
                 (std::vector<woo::Attribute>{global(u"colour"_s, {u"Blau"_s, u"Grün"_s}),
                                              global(u"Marke"_s, {u"Lauf & Co"_s}),
                                              global(u"size"_s, {u"41"_s})}));
        // The type comes from --db-erweitern, the SKU from merchant_product_id; no role was given
        // on the command line for either.
        QCOMPARE(read.rows[0].value(u"type"_s), u"external"_s);
        QCOMPARE(read.rows[0].value(u"sku"_s), u"S-1"_s);
    }

    // A Google Shopping feed whose sizes of one product share an
    // item_group_id. WooCommerce's rules: a row of "Type" variable is a
    // variable product; a row of "Type" variation belongs to the product
    // whose SKU its "Parent" names; an attribute of the variable product is
    // one its variations are chosen by when its default is one of its
    // values; a variation takes of each attribute its one value; a link is
    // kept for an external product only.
    void theSizesOfOneProductBecomeItsVariations()
    {
        QTemporaryDir dir;
        const woo::Import read =
            ReadExport(dir, GoogleFeedWithGroups(), {u"--varianten"_s, u"als-varianten"_s});
        // Six feed rows and two added ones: SH-1 and SH-2 each have two rows and get a variable
        // product, SH-3 with one row and the socks without a group get none. The check stands
        // first because the lines below index the rows without testing the bounds.
        QCOMPARE(read.rows.size(), std::size_t{8});
        // The last flag follows the default: an attribute given a default is one the variations
        // are chosen by, one without is merely shown. Leaving out the third argument thus
        // describes a plain attribute.
        const auto global = [](const QString& name, const QStringList& values,
                               const QString& defaultValue = {}) {
            return woo::Attribute{name, values, true, true, defaultValue, !defaultValue.isEmpty()};
        };
        // Picks the six fields worth comparing for a product, in the order type, SKU, parent,
        // name, price, image. A field that was not stored gives an empty string, which is why {}
        // stands for "not set" in the expectations below.
        const auto product = [&read](std::size_t row) {
            const QMap<QString, QString>& r = read.rows[row];
            return QStringList{r.value(u"type"_s),          r.value(u"sku"_s),
                               r.value(u"parent_id"_s),     r.value(u"name"_s),
                               r.value(u"regular_price"_s), r.value(u"images"_s)};
        };
        // The variable products first, so that each is there before its
        // variations; then the feed's rows in their order.
        QCOMPARE(product(0), (QStringList{u"variable"_s,
                                          u"SH-1"_s,
                                          {},
                                          u"Laufschuh Pro Rot"_s,
                                          {},
                                          u"https://shop.example/1-40.jpg"_s}));
        // Size is the only attribute whose values differ within the group, and it alone has a
        // default: "40", from the group's first row. Colour and brand are the same in both rows
        // and remain plain attributes with one value.
        QCOMPARE(woo::Attributes(read.rows[0]),
                 (std::vector<woo::Attribute>{global(u"color"_s, {u"Rot"_s}),
                                              global(u"Marke"_s, {u"Lauf & Co"_s}),
                                              global(u"size"_s, {u"40"_s, u"41"_s}, u"40"_s)}));
        // The name is what the rows share in whole words: "Wanderschuh Blau 40" and "Wanderschuh
        // Blau 42" give "Wanderschuh Blau", although the character 4 is common to both as well.
        // The image is the first row's. The price is empty, since the variations carry their own.
        QCOMPARE(product(1), (QStringList{u"variable"_s,
                                          u"SH-2"_s,
                                          {},
                                          u"Wanderschuh Blau"_s,
                                          {},
                                          u"https://shop.example/2-40.jpg"_s}));
        // Size is the last attribute in the order expected above, hence back(). Its values come
        // from two rows that are not neighbours in the feed.
        QCOMPARE(woo::Attributes(read.rows[1]).back(),
                 global(u"size"_s, {u"40"_s, u"42"_s}, u"40"_s));
        // A variation keeps its own SKU, full name, price and image from the feed; the third field
        // names the SKU of its variable product, here row 0.
        QCOMPARE(product(2),
                 (QStringList{u"variation"_s, u"SH-1-40"_s, u"SH-1"_s, u"Laufschuh Pro Rot 40"_s,
                              u"59.90"_s, u"https://shop.example/1-40.jpg"_s}));
        // Against the parent's "40, 41" with a default, the variation has just its own size and no
        // default.
        QCOMPARE(woo::Attributes(read.rows[2]),
                 (std::vector<woo::Attribute>{global(u"color"_s, {u"Rot"_s}),
                                              global(u"Marke"_s, {u"Lauf & Co"_s}),
                                              global(u"size"_s, {u"40"_s})}));
        QCOMPARE(product(3),
                 (QStringList{u"variation"_s, u"SH-1-41"_s, u"SH-1"_s, u"Laufschuh Pro Rot 41"_s,
                              u"59.90"_s, u"https://shop.example/1-41.jpg"_s}));
        // The first three fields, type, SKU and parent, are enough here to show the place and the
        // parent.
        QCOMPARE(product(4).mid(0, 3), (QStringList{u"variation"_s, u"SH-2-40"_s, u"SH-2"_s}));
        // A group of one row and a row without a group: simple products.
        QCOMPARE(product(5), (QStringList{{},
                                          u"SH-3-44"_s,
                                          {},
                                          u"Sandale 44"_s,
                                          u"29.90"_s,
                                          u"https://shop.example/3-44.jpg"_s}));
        // A feed row lands two places further down, behind the two variable products: counted from
        // 0, this is the feed's row 4, so it is row 6 here. It stays behind the sandal and is not
        // moved up to its sister in row 4.
        QCOMPARE(product(6).mid(0, 3), (QStringList{u"variation"_s, u"SH-2-42"_s, u"SH-2"_s}));
        QCOMPARE(product(7),
                 (QStringList{
                     {}, u"SO-1"_s, {}, u"Socken"_s, u"4.90"_s, u"https://shop.example/so.jpg"_s}));
        // The empty size cell makes no attribute at all, rather than one with an empty value, so
        // two are left. The value "Weiß" also shows that the feed's UTF-8 survives the way through
        // the export.
        QCOMPARE(woo::Attributes(read.rows[7]),
                 (std::vector<woo::Attribute>{global(u"color"_s, {u"Weiß"_s}),
                                              global(u"Marke"_s, {u"Lauf & Co"_s})}));
    }

    // The same feed as affiliate products, which WooCommerce cannot have as
    // variations: each group one external product with all its sizes, its
    // lowest price and the group's number as SKU.
    void theSizesOfAnExternalProductAreSummarised()
    {
        QTemporaryDir dir;
        // --db-erweitern stands before --varianten, so the products are external ones by the time
        // they are grouped.
        const woo::Import read =
            ReadExport(dir, GoogleFeedWithGroups(),
                       {u"--db-erweitern"_s, u"--varianten"_s, u"zusammenfassen"_s});
        // Two groups of two rows shrink to one row each, and the other two rows stay: four in all.
        // A group takes the place of its first row, so SH-2 comes before the sandal although its
        // second row followed it.
        QCOMPARE(read.rows.size(), std::size_t{4});
        QCOMPARE(read.rows[0].value(u"sku"_s), u"SH-1"_s);
        QCOMPARE(read.rows[0].value(u"type"_s), u"external"_s);
        QCOMPARE(read.rows[0].value(u"name"_s), u"Laufschuh Pro Rot"_s);
        QCOMPARE(read.rows[0].value(u"regular_price"_s), u"59.90"_s);
        // There is one link for the whole group, and it is that of the group's first row, the size
        // 40.
        QCOMPARE(read.rows[0].value(u"product_url"_s), u"https://shop.example/p/1-40"_s);
        QCOMPARE(woo::Attributes(read.rows[0]).back().values, (QStringList{u"40"_s, u"41"_s}));
        QCOMPARE(read.rows[1].value(u"sku"_s), u"SH-2"_s);
        QCOMPARE(read.rows[1].value(u"regular_price"_s), u"79.00"_s); // the 42's
        QCOMPARE(woo::Attributes(read.rows[1]).back().values, (QStringList{u"40"_s, u"42"_s}));
        // The sizes are listed for the customer only; an external product has no variations to
        // choose by them.
        QCOMPARE(woo::Attributes(read.rows[1]).back().usedForVariations, false);
        // A group of a single row is left as it was: it keeps its own number SH-3-44 and does not
        // take the group's, SH-3.
        QCOMPARE(read.rows[2].value(u"sku"_s), u"SH-3-44"_s);
        QCOMPARE(read.rows[3].value(u"sku"_s), u"SO-1"_s);
    }

    // What "Varianten" refuses, with nothing exported: external products as
    // variations, a table without SKUs, a table with variations already, an
    // unknown form.
    void variantsRefuseWhatWooCommerceCannotTake()
    {
        // Each case differs from a working call in one point. "no SKU" has a proper group of two
        // rows, so that only the missing column can stop it. In "twice" the first --varianten puts
        // the two variable products in rows 1 and 2, so the first variation the second one meets
        // is in row 3, the number in its message.
        const struct {
            const char* name;
            QByteArray feed;
            QStringList options;
            QString message;
        } cases[] = {
            {"external",
             GoogleFeedWithGroups(),
             {u"--db-erweitern"_s, u"--varianten"_s, u"als-varianten"_s},
             u"Varianten: Zeile 1 ist ein externes Produkt, und WooCommerce führt externe "
             "Produkte nicht als Varianten; \"zusammenfassen\" ist die Form für sie."_s},
            {"no SKU",
             "Produktname;Preis;item_group_id\r\nSchuh 40;9.90;S\r\nSchuh 41;9.90;S\r\n",
             {u"--varianten"_s, u"als-varianten"_s},
             u"Varianten: keine Spalte hat die Rolle SKU (Artikelnummer); jedes Produkt und "
             "jede Variante braucht eine eigene."_s},
            {"twice",
             GoogleFeedWithGroups(),
             {u"--varianten"_s, u"als-varianten"_s, u"--varianten"_s, u"als-varianten"_s},
             u"Varianten: die Tabelle hat schon Varianten (Zeile 3 ist eine)."_s},
            {"unknown form",
             GoogleFeedWithGroups(),
             {u"--varianten"_s, u"alle"_s},
             u"--varianten kennt \"als-varianten\" und \"zusammenfassen\", nicht: alle"_s},
        };
        for (const auto& c : cases) {
            // A fresh directory per case, as otherwise an export left by one case would upset the
            // check for the missing file in the next.
            QTemporaryDir dir;
            const QString file = dir.filePath(u"feed.csv"_s);
            WriteFile(file, c.feed);
            const BatchRun run =
                Batch(QStringList{u"--utf8"_s, u"--ausgabe"_s, dir.filePath(u"export"_s),
                                  u"--export-fuer"_s, u"woocommerce"_s} +
                      c.options + QStringList{file});
            // Exit code 1 stands for a step that was refused, also for the unknown form; the
            // unknown role in the last test ends with 2. The case's name is the failure text,
            // since the loop would not show otherwise which one it was.
            QVERIFY2(run.code == 1, c.name);
            // Looks for the message within the error output, which may hold other lines too.
            QVERIFY2(run.err.contains(c.message), qPrintable(run.err));
            QVERIFY2(!QFileInfo::exists(dir.filePath(u"export/export.csv"_s)), c.name);
        }
    }

    // The supplier's categories mapped to the shop's: WooCommerce files each
    // product under the shop's paths, one category per path of a cell, also
    // after "Konvertiere"; a path without entry goes in as it was.
    void theShopsCategoriesGoInAsMapped()
    {
        // One product per situation: two paths in one cell, the first a level deeper than its
        // entry; a single name that becomes a path of three levels; and a path that the mapping
        // does not contain.
        const QByteArray feed = "Artikelnummer;Produktname;Kategorie\r\n"
                                "A-1;Sneaker;Herren>Schuhe>Sneaker|Sale\r\n"
                                "A-2;Laufschuh;Trainers\r\n"
                                "A-3;Tasche;Damen > Taschen\r\n";
        // The first line holds headings. "herren > schuhe" differs from the feed's "Herren>Schuhe"
        // in case and in spacing and is still expected to match it.
        const QByteArray mapping = "Lieferant;Shop\r\n"
                                   "herren > schuhe;Schuhe > Herren\r\n"
                                   "Sale;Angebote\r\n"
                                   "Trainers;Schuhe > Sport > Laufen\r\n";
        using Paths = std::vector<QStringList>;
        QTemporaryDir dir;
        const QString mappingFile = dir.filePath(u"zuordnung.csv"_s);
        WriteFile(mappingFile, mapping);
        // Columns are counted from 0, so 2 is "Kategorie", the third.
        const woo::Import mapped =
            ReadExport(dir, feed, {u"--kategorie-spalte"_s, u"2"_s, u"--zuordnung"_s, mappingFile});
        QCOMPARE(mapped.rows.size(), std::size_t{3});
        // "Herren>Schuhe>Sneaker" has no entry of its own, but its upper two levels have: they
        // become "Schuhe > Herren", and "Sneaker" stays below them. "Sale", the cell's second
        // path, is replaced separately by "Angebote".
        QCOMPARE(woo::CategoryPaths(mapped.rows[0].value(u"category_ids"_s)),
                 (Paths{{u"Schuhe"_s, u"Herren"_s, u"Sneaker"_s}, {u"Angebote"_s}}));
        QCOMPARE(woo::CategoryPaths(mapped.rows[1].value(u"category_ids"_s)),
                 (Paths{{u"Schuhe"_s, u"Sport"_s, u"Laufen"_s}}));
        QCOMPARE(woo::CategoryPaths(mapped.rows[2].value(u"category_ids"_s)),
                 (Paths{{u"Damen"_s, u"Taschen"_s}}));

        // "Konvertiere" first: "|" then parts the levels of one path.
        QTemporaryDir after;
        // This time the mapping is given as a single entry of two arguments, and
        // --kategorien-zuordnen applies it. It comes after --konvertiere, so the entry has to
        // match a path already rewritten by that command.
        const woo::Import converted = ReadExport(
            after, "Artikelnummer;Produktname;Kategorie\r\nA-1;Sneaker;Herren>Schuhe>Sneaker\r\n",
            {u"--kategorie-spalte"_s, u"2"_s, u"--konvertiere"_s, u"--zuordnung-eintrag"_s,
             u"Herren > Schuhe"_s, u"Schuhe > Herren"_s, u"--kategorien-zuordnen"_s});
        QCOMPARE(converted.rows.size(), std::size_t{1});
        // One path of three levels is expected. Were the levels taken for separate paths after the
        // conversion, there would be three categories here and the entry for the upper two levels
        // would find nothing.
        QCOMPARE(woo::CategoryPaths(converted.rows[0].value(u"category_ids"_s)),
                 (Paths{{u"Schuhe"_s, u"Herren"_s, u"Sneaker"_s}}));
    }

    // A wrong role is noticed before any work on a table: feed.csv is not created here, and the
    // complaint is about the role, with exit code 2. Only the start of the message is compared, so
    // roles added further back in the list of known ones do not disturb the test.
    void anUnknownRoleIsAWrongCommandLine()
    {
        const BatchRun run = Batch({u"--rolle"_s, u"2"_s, u"Farbe"_s, u"feed.csv"_s});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.startsWith(u"--rolle kennt keine Rolle \"Farbe\"; bekannt sind: keine, "
                                    "Name, Categories,"_s),
                 qPrintable(run.err));
    }
};

// Supplies main() with an application object that needs no display. The .moc file is included
// below it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(WooCommerceReadingTest)
#include "woocommerce_reading_test.moc"
