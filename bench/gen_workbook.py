#!/usr/bin/python3
"""Writes a supplier's price list as an Excel workbook (with Debian's
python3-openpyxl), and beside it the same sheet as a CSV file, each cell the
text a spreadsheet shows, for the workbook benchmarks (compare_workbooks.sh).

    /usr/bin/python3 bench/gen_workbook.py --rows 100000 --out /tmp/tabulon-bench/liste.xlsx

openpyxl writes each text into its cell. --shared-strings writes the texts
into the shared strings instead, as Excel itself saves them; an .ods --out
writes an OpenDocument spreadsheet as LibreOffice saves it (these two are
written part by part, without openpyxl).

30 columns: article numbers and names as text, EANs as long numbers, prices
and weights with decimals, stock counts, a date, a yes/no, descriptions,
image addresses and attributes; the same rows for the same --seed.
"""
import argparse
import csv
import datetime
import random
import zipfile
from xml.sax.saxutils import escape

BRANDS = ["Lederwerk", "Bergfex", "Holzmanufaktur", "Nordkap", "Fjell", "Sonnenhof", "Glanz"]
KINDS = ["Sneaker", "Stiefel", "Tasche", "Jacke", "Hemd", "Gürtel", "Schal", "Mütze", "Lampe"]
COLOURS = ["schwarz", "weiß", "braun", "cognac", "blau", "grün", "rot", "grau"]
MATERIALS = ["Leder", "Baumwolle", "Wolle", "Holz", "Glas", "Leinen", "Kork"]
PATHS = ["Herren>Schuhe>Sneaker", "Damen>Taschen>Umhängetaschen", "Wohnen>Licht>Decke",
         "Herren>Jacken>Winter", "Damen>Accessoires>Schals", "Kinder>Mützen"]
HEADER = (["Artikelnummer", "EAN", "Produktname", "Marke", "Kategorie", "Preis", "UVP",
           "Bestand", "Gewicht", "Farbe", "Größe", "Material", "Beschreibung", "Bild 1",
           "Bild 2", "Bild 3", "Lieferzeit", "Verfügbar ab", "Aktiv", "Steuersatz"]
          + ["Merkmal %d" % k for k in range(1, 11)])


def number_text(value):
    """A number as the load shows it: integers whole, else 15 digits without trailing zeros."""
    if isinstance(value, int):
        return str(value)
    text = "%.15g" % value
    return text


def rows(count, rng):
    start = datetime.date(2025, 1, 1)
    for i in range(count):
        kind = rng.choice(KINDS)
        brand = rng.choice(BRANDS)
        colour = rng.choice(COLOURS)
        price = round(rng.uniform(4, 900), 2)
        name = "%s %s %d" % (kind, brand, i)
        slug = kind.lower()
        cells = [
            "A-%06d" % i,
            4006381000000 + i * 7,
            name,
            brand,
            rng.choice(PATHS),
            price,
            round(price * 1.2, 2),
            rng.randint(0, 500),
            round(rng.uniform(0.05, 12), 3),
            colour,
            rng.choice(["S", "M", "L", "XL", "38", "39", "40", "41", "42"]),
            rng.choice(MATERIALS),
            "%s von %s in %s. Pflegeleicht; langlebig und fair produziert. Maße: %d x %d cm."
            % (name, brand, colour, rng.randint(10, 90), rng.randint(10, 90)),
            "https://bilder.example.de/%s-%d-0.jpg" % (slug, i),
            "https://bilder.example.de/%s-%d-1.jpg" % (slug, i) if i % 2 else None,
            "https://bilder.example.de/%s-%d-2.jpg" % (slug, i) if i % 3 == 0 else None,
            rng.choice(["1-3 Tage", "3-5 Tage", "2 Wochen"]),
            start + datetime.timedelta(days=i % 700),
            rng.random() < 0.9,
            rng.choice([19, 7]),
        ]
        cells += ["Wert %d-%d" % (k, rng.randint(0, 50)) for k in range(1, 11)]
        yield cells


def shown(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "WAHR" if value else "FALSCH"
    if isinstance(value, datetime.date):
        return value.strftime("%d.%m.%Y")
    if isinstance(value, (int, float)):
        return number_text(value)
    return value


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def excel_serial(day):
    return (day - datetime.date(1899, 12, 30)).days


def write_shared_strings(path, all_rows):
    """An Excel workbook as Excel saves it: texts in the shared strings."""
    strings = {}
    sheet = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
             'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
             '<sheetData>']
    for r, cells in enumerate(all_rows, start=1):
        out = ['<row r="%d">' % r]
        for c, value in enumerate(cells):
            ref = "%s%d" % (column_name(c), r)
            if value is None:
                continue
            if isinstance(value, bool):
                out.append('<c r="%s" t="b"><v>%d</v></c>' % (ref, value))
            elif isinstance(value, datetime.date):
                out.append('<c r="%s" s="1"><v>%d</v></c>' % (ref, excel_serial(value)))
            elif isinstance(value, (int, float)):
                out.append('<c r="%s"><v>%s</v></c>' % (ref, repr(value)))
            else:
                index = strings.setdefault(value, len(strings))
                out.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, index))
        out.append('</row>')
        sheet.append("".join(out))
    sheet.append('</sheetData></worksheet>')
    sst = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
           'uniqueCount="%d">' % len(strings)]
    sst += ['<si><t xml:space="preserve">%s</t></si>' % escape(t) for t in strings]
    sst.append('</sst>')
    main = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        '</Types>',
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>' % main,
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/>'
        '</Relationships>' % (main, main, main),
        "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="%s"><sheets><sheet name="Preisliste" sheetId="1" r:id="rId1"/></sheets>'
        '</workbook>' % main,
        "xl/styles.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs>'
        '</styleSheet>',
        "xl/sharedStrings.xml": "".join(sst),
        "xl/worksheets/sheet1.xml": "".join(sheet),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))


def write_ods(path, all_rows):
    """An OpenDocument spreadsheet as LibreOffice saves it."""
    body = []
    for cells in all_rows:
        out = ['<table:table-row table:style-name="ro1">']
        for value in cells:
            if value is None:
                out.append('<table:table-cell/>')
            elif isinstance(value, bool):
                shown = "WAHR" if value else "FALSCH"
                out.append('<table:table-cell office:value-type="boolean" '
                           'office:boolean-value="%s" calcext:value-type="boolean">'
                           '<text:p>%s</text:p></table:table-cell>'
                           % ("true" if value else "false", shown))
            elif isinstance(value, datetime.date):
                out.append('<table:table-cell table:style-name="ce1" office:value-type="date" '
                           'office:date-value="%s" calcext:value-type="date"><text:p>%s</text:p>'
                           '</table:table-cell>' % (value.isoformat(), value.strftime("%d.%m.%Y")))
            elif isinstance(value, (int, float)):
                out.append('<table:table-cell office:value-type="float" office:value="%s" '
                           'calcext:value-type="float"><text:p>%s</text:p></table:table-cell>'
                           % (repr(value), number_text(value).replace(".", ",")))
            else:
                out.append('<table:table-cell office:value-type="string" '
                           'calcext:value-type="string"><text:p>%s</text:p></table:table-cell>'
                           % escape(value))
        out.append('</table:table-row>')
        body.append("".join(out))
    content = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
               'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
               'office:version="1.3"><office:body><office:spreadsheet>'
               '<table:table table:name="Preisliste" table:style-name="ta1">'
               '<table:table-column table:number-columns-repeated="%d"/>' % len(HEADER)
               + "".join(body) +
               '</table:table></office:spreadsheet></office:body></office:document-content>')
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
                'manifest:version="1.3"><manifest:file-entry manifest:full-path="/" '
                'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), b"application/vnd.oasis.opendocument.spreadsheet",
                   zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", manifest.encode("utf-8"))
        z.writestr("content.xml", content.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True,
                        help="the workbook (.xlsx or .ods); the CSV beside it")
    parser.add_argument("--shared-strings", action="store_true",
                        help="an .xlsx with its texts in the shared strings, as Excel saves it")
    args = parser.parse_args()
    csv_path = args.out.rsplit(".", 1)[0] + ".csv"
    if args.out.endswith(".ods") or args.shared_strings:
        all_rows = [HEADER] + list(rows(args.rows, random.Random(args.seed)))
        with open(csv_path, "w", newline="", encoding="utf-8") as f:
            out = csv.writer(f, delimiter=";")
            for cells in all_rows:
                out.writerow([shown(c) for c in cells])
        (write_ods if args.out.endswith(".ods") else write_shared_strings)(args.out, all_rows)
        return
    import openpyxl  # the default workbook only

    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Preisliste")
    sheet.append(HEADER)
    with open(csv_path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, delimiter=";")
        out.writerow(HEADER)
        for cells in rows(args.rows, random.Random(args.seed)):
            sheet.append(cells)
            out.writerow([shown(c) for c in cells])
    book.save(args.out)


if __name__ == "__main__":
    main()
