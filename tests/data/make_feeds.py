#!/usr/bin/python3
"""Writes the packed feeds and workbooks the tests load, into tests/data/feeds/.

Run from the repository (Debian's python3-openpyxl, gzip, zip and, for the
OpenDocument copy of the sample, LibreOffice's soffice):

    /usr/bin/python3 tests/data/make_feeds.py

The files are kept in the repository, so the tests need none of these tools.
- produkte.xlsx, produkte.ods, produkte.csv.gz, produkte.zip: the sample list
  samples/produkte.csv as a supplier would send it (whole numbers as number
  cells, everything else as text, so each cell shows what the CSV holds);
- zwei_blaetter.xlsx, zwei_blaetter.ods: a sheet of notes before the sample;
- zwei_listen.zip: two CSV files, a folder and what macOS adds;
- zellarten.xlsx, zellarten.ods: one cell of each kind, written part by
  part from the file format's rules, so each is exactly what the test says;
- wurzel.xlsx: a workbook whose parts lie at the archive's root (no xl/);
- kommentar.xlsx: a sheet with a comment between its rows and CDATA in a cell;
- zwei_tabellen.ods: two tables, the first with what looks like its end;
- boese/: what the load must refuse or survive: an old .xls, a PDF, packed
  files that unpack to 4 MiB (a bomb, for a test that sets the limit to
  1 MiB), XML with entities, sheets of 1,048,576 rows and 16,384 columns,
  entry names that climb out of the folder, an entry with a password, a
  binary workbook, a workbook whose sheet is missing, a sheet with broken XML
  in its third row.
"""
import csv
import datetime
import gzip
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "tests", "data", "feeds")
SAMPLE = os.path.join(ROOT, "samples", "produkte.csv")
# Fixed times on the archives' entries and in the workbooks' properties, so
# that a run changes only what it means to (LibreOffice's own metadata still
# holds the time of its run).
STAMP = (2026, 12, 1, 12, 0, 0)


def sample_rows():
    with open(SAMPLE, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f, delimiter=";"))


def cell_value(text):
    return int(text) if text.isdigit() and not text.startswith("0") else text


def write_workbook(path, sheets):
    import openpyxl  # only these workbooks need it

    book = openpyxl.Workbook()
    book.remove(book.active)
    book.properties.created = book.properties.modified = datetime.datetime(*STAMP)
    for name, rows in sheets:
        sheet = book.create_sheet(name)
        for row in rows:
            sheet.append([cell_value(t) if t != "" else None for t in row])
    book.save(path)
    restamp(path)


def restamp(path):
    """Rewrites a ZIP with fixed entry times (openpyxl and soffice write the clock)."""
    with zipfile.ZipFile(path) as z:
        entries = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w") as z:
        for info, data in entries:
            fixed = zipfile.ZipInfo(info.filename, STAMP)
            fixed.compress_type = info.compress_type
            z.writestr(fixed, data)


def zip_files(path, files):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files:
            z.writestr(zipfile.ZipInfo(name, STAMP), data, zipfile.ZIP_DEFLATED)


def to_ods(xlsx, ods):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        sys.exit("soffice fehlt: apt-get install libreoffice-calc-nogui")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([soffice, "-env:UserInstallation=file://" + tmp + "/profile", "--headless",
                        "--convert-to", "ods", "--outdir", tmp, xlsx], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tmp, os.path.splitext(os.path.basename(xlsx))[0] + ".ods"), ods)
    restamp(ods)


# The cell kinds of an Excel workbook, each as a sheet stores it. Row 1 is
# the header; the tests expect the texts written beside each kind.
XLSX_CELLS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<dimension ref="A1:C17"/>
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>
<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c></row>
<row r="3"><c r="A3" t="s"><v>4</v></c><c r="B3" t="inlineStr"><is><t>inline &amp; direkt</t></is></c></row>
<row r="4"><c r="A4" t="s"><v>5</v></c><c r="B4"><v>12.499999999999998</v></c></row>
<row r="5"><c r="A5" t="s"><v>6</v></c><c r="B5" s="0"><v>4006381333931</v></c></row>
<row r="6"><c r="A6" t="s"><v>7</v></c><c r="B6" s="1"><v>45658</v></c></row>
<row r="7"><c r="A7" t="s"><v>8</v></c><c r="B7" t="b"><v>1</v></c></row>
<row r="8"><c r="A8" t="s"><v>9</v></c><c r="B8"><f>B4*2</f><v>24.999999999999996</v></c></row>
<row r="9"><c r="A9" t="s"><v>10</v></c><c r="B9" t="e"><f>1/0</f><v>#DIV/0!</v></c></row>
<row r="10"><c r="A10" t="s"><v>11</v></c><c r="B10" s="1"/></row>
<row r="11"><c r="A11" t="s"><v>12</v></c><c r="B11" t="s"><v>13</v></c><c r="C11" s="0"/></row>
<row r="13"><c r="A13" t="s"><v>14</v></c><c r="B13" s="2"><v>45658.5</v></c></row>
<row r="14"><c r="A14" t="s"><v>15</v></c><c r="B14" t="str"><f>"Summe "&amp;B4</f><v>Summe 12,5</v></c><c r="C14"><v>1E-3</v></c></row>
<row r="15"><c r="A15" t="s"><v>16</v></c><c r="B15" s="3"><v>10.632</v></c><c r="C15" s="5"><v>1.5</v></c></row>
<row r="16"><c r="A16" t="s"><v>17</v></c><c r="B16" s="4"><v>0.0425</v></c></row>
<row r="17"><c r="A17" t="s"><v>18</v></c><c r="B17" t="s"><v/></c><c r="C17" t="s"><v>19</v></c></row>
<row r="20" spans="1:3"><c r="A20" s="1"/></row>
</sheetData>
<mergeCells count="1"><mergeCell ref="B11:C11"/></mergeCells>
</worksheet>
"""

XLSX_STRINGS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="20" uniqueCount="20">
<si><t>Art</t></si>
<si><t>Wert</t></si>
<si><t>Text</t></si>
<si><r><rPr><b/></rPr><t>fett</t></r><r><t xml:space="preserve"> und normal_x000D_
</t></r><rPh sb="0" eb="1"><t>ふりがな</t></rPh></si>
<si><t>Inline</t></si>
<si><t>Zahl</t></si>
<si><t>EAN</t></si>
<si><t>Datum</t></si>
<si><t>Wahrheitswert</t></si>
<si><t>Formel</t></si>
<si><t>Fehler</t></si>
<si><t>Leer</t></si>
<si><t>Verbunden</t></si>
<si><t>über zwei Zellen</t></si>
<si><t>Datum und Zeit</t></si>
<si><t>Formeltext</t></si>
<si><t>Dauer</t></si>
<si><t>Dauer in Minuten</t></si>
<si><t>Leerer Text</t></si>
<si><t>danach</t></si>
</sst>
"""

XLSX_STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="3"><numFmt numFmtId="164" formatCode="[$-407]dd/mm/yyyy\\ hh:mm"/><numFmt numFmtId="165" formatCode="[HH]:MM:SS"/><numFmt numFmtId="166" formatCode="[MM]:SS"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164" applyNumberFormat="1"/><xf numFmtId="165" applyNumberFormat="1"/><xf numFmtId="166" applyNumberFormat="1"/><xf numFmtId="46" applyNumberFormat="1"/></cellXfs>
</styleSheet>
"""

XLSX_WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr/>
<sheets><sheet name="Zellarten" sheetId="1" r:id="rId1"/></sheets>
</workbook>
"""

XLSX_PARTS = [
    ("[Content_Types].xml", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>
"""),
    ("_rels/.rels", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>
"""),
    ("xl/_rels/workbook.xml.rels", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/>
</Relationships>
"""),
    ("xl/workbook.xml", XLSX_WORKBOOK),
    ("xl/styles.xml", XLSX_STYLES),
    ("xl/sharedStrings.xml", XLSX_STRINGS),
    ("xl/worksheets/sheet1.xml", XLSX_CELLS),
]

# The same kinds as OpenDocument stores them: values in attributes, the
# shown text in paragraphs, repeats and covered cells.
ODS_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">
<office:body><office:spreadsheet>
<table:table table:name="Zellarten">
<table:table-column table:number-columns-repeated="1024"/>
<table:table-row><table:table-cell office:value-type="string"><text:p>Art</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Wert</text:p></table:table-cell><table:table-cell table:number-columns-repeated="1022"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Text</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>zwei<text:s text:c="2"/>Leer<text:tab/>zeichen</text:p><text:p><text:span>zweiter</text:span> Absatz</text:p><office:annotation><text:p>Kommentar</text:p></office:annotation></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Zahl</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="12.499999999999998"><text:p>12,50</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>EAN</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="4006381333931"><text:p>4,00638E+12</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Datum</text:p></table:table-cell><table:table-cell office:value-type="date" office:date-value="2025-01-01"><text:p>01.01.25</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Wahrheitswert</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>WAHR</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Preis</text:p></table:table-cell><table:table-cell office:value-type="currency" office:currency="EUR" office:value="5.9"><text:p>5,90 €</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Fehler</text:p></table:table-cell><table:table-cell table:formula="of:=1/0"><text:p>#DIV/0!</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Verbunden</text:p></table:table-cell><table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>über zwei Zellen</text:p></table:table-cell><table:covered-table-cell office:value-type="string"><text:p>verdeckt</text:p></table:covered-table-cell></table:table-row>
<table:table-row-group><table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string"><text:p>doppelt</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="1024"/></table:table-row></table:table-row-group>
<table:table-row><table:table-cell office:value-type="string"><text:p>Zeit</text:p></table:table-cell><table:table-cell office:value-type="time" office:time-value="PT10H30M00S"><text:p>10:30</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1048560"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document-content>
"""

ODS_PARTS = [
    ("mimetype", "application/vnd.oasis.opendocument.spreadsheet"),
    ("META-INF/manifest.xml", """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""),
    ("content.xml", ODS_CONTENT),
]


# A package whose parts lie at its root, with no xl/ folder: only
# [Content_Types].xml and the relations say where the workbook is.
ROOT_PARTS = [
    ("[Content_Types].xml", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/blaetter/liste.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/texte.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>
"""),
    ("_rels/.rels", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="workbook.xml"/>
</Relationships>
"""),
    ("_rels/workbook.xml.rels", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="blaetter/liste.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="texte.xml"/>
</Relationships>
"""),
    ("workbook.xml", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Liste" sheetId="1" r:id="rId1"/></sheets>
</workbook>
"""),
    ("texte.xml", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">
<si><t>Artikelnummer</t></si><si><t>Name</t></si><si><t>A-1000</t></si><si><t>Schraube</t></si>
</sst>
"""),
    ("blaetter/liste.xml", """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>Preis</t></is></c></row>
<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c><c r="C2"><v>0.35</v></c></row>
</sheetData></worksheet>
"""),
]

def write_parts(path, parts):
    with zipfile.ZipFile(path, "w") as z:
        for name, text in parts:
            # OpenDocument's mimetype goes first and unpacked.
            method = zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED
            z.writestr(zipfile.ZipInfo(name, STAMP), text.encode("utf-8"), method)


def sheet_workbook(sheet_xml):
    parts = [(n, t) for n, t in XLSX_PARTS if n not in ("xl/worksheets/sheet1.xml",)]
    return parts + [("xl/worksheets/sheet1.xml", sheet_xml)]


HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
SHEET_OPEN = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<sheetData>')
SHEET_CLOSE = '</sheetData></worksheet>\n'
ODS_OPEN = ('<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
            '<office:body><office:spreadsheet><table:table table:name="Riesig">')
ODS_CLOSE = '</table:table></office:spreadsheet></office:body></office:document-content>\n'


def write_bad(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "altes_format.xls"), "wb") as f:
        f.write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\x00" * 504)
    with open(os.path.join(folder, "handbuch.pdf"), "wb") as f:
        f.write(b"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n")
    bomb = b"Nr;Text\n" + b"1;aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n" * 65536
    with open(os.path.join(folder, "bombe.csv.gz"), "wb") as f:
        with gzip.GzipFile(fileobj=f, mode="wb", mtime=0, filename="") as g:
            g.write(bomb)
    zip_files(os.path.join(folder, "bombe.zip"), [("bombe.csv", bomb)])
    laughs = ('<!DOCTYPE worksheet [<!ENTITY a "hahahahahahahahahaha">'
              '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>')
    write_parts(os.path.join(folder, "entitaeten.xlsx"), sheet_workbook(
        HEAD + laughs + SHEET_OPEN + '<row r="1"><c r="A1" t="inlineStr"><is><t>&c;</t></is></c></row>'
        + SHEET_CLOSE))
    write_parts(os.path.join(folder, "riesig.xlsx"), sheet_workbook(
        HEAD + SHEET_OPEN + '<row r="1"><c r="A1"><v>1</v></c></row>'
        '<row r="1048576"><c r="XFD1048576"><v>2</v></c></row>' + SHEET_CLOSE))
    write_parts(os.path.join(folder, "riesig.ods"), [ODS_PARTS[0], ODS_PARTS[1], ("content.xml",
        HEAD + ODS_OPEN + '<table:table-row table:number-rows-repeated="1048576">'
        '<table:table-cell table:number-columns-repeated="16384" office:value-type="float" '
        'office:value="1"><text:p>1</text:p></table:table-cell></table:table-row>' + ODS_CLOSE)])
    zip_files(os.path.join(folder, "pfade.zip"), [("../../ausserhalb.csv", b"Nr;Name\n1;raus\n")])
    # zip's own encryption (Python's zipfile cannot write it); -X leaves out
    # the file's times and owner.
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "geheim.csv"), "wb") as f:
            f.write(b"Nr;Name\n1;geheim\n")
        target = os.path.join(folder, "verschluesselt.zip")
        if os.path.exists(target):
            os.remove(target)
        subprocess.run(["zip", "-q", "-X", "-P", "kennwort", target, "geheim.csv"], cwd=tmp,
                       check=True)
    write_parts(os.path.join(folder, "binaer.xlsb"), [
        ("[Content_Types].xml", XLSX_PARTS[0][1]), ("xl/workbook.bin", "\x00\x01")])
    # Row 3 closes its value with the cell's end tag.
    write_parts(os.path.join(folder, "kaputte_zeile.xlsx"), sheet_workbook(
        HEAD + SHEET_OPEN + '<row r="1"><c r="A1"><v>1</v></c></row>'
        '<row r="2"><c r="A2"><v>2</v></c></row><row r="3"><c r="A3"><v>3</c></row>'
        '<row r="4"><c r="A4"><v>4</v></c></row>' + SHEET_CLOSE))
    write_parts(os.path.join(folder, "ohne_blatt.xlsx"),
                [(n, t) for n, t in XLSX_PARTS if n != "xl/worksheets/sheet1.xml"])


def write_part_by_part():
    """The workbooks written part by part (no tools needed)."""
    write_parts(os.path.join(OUT, "zellarten.xlsx"), XLSX_PARTS)
    write_parts(os.path.join(OUT, "zellarten.ods"), ODS_PARTS)
    write_parts(os.path.join(OUT, "wurzel.xlsx"), ROOT_PARTS)
    # Two tables; the first holds what passing over it must not take for
    # its end: a comment, a quoted ">", a table in a cell.
    write_parts(os.path.join(OUT, "zwei_tabellen.ods"), [ODS_PARTS[0], ODS_PARTS[1], ("content.xml",
        HEAD + ODS_OPEN.replace('<table:table table:name="Riesig">', '')
        + '<table:table table:name="Notizen">'
        '<table:table-row><table:table-cell office:value-type="string"><text:p>Notiz</text:p>'
        '</table:table-cell></table:table-row>'
        '<!-- </table:table> -->'
        '<table:table-row table:style-name="a&gt;b>"><table:table-cell office:value-type="string">'
        '<text:p>mit &lt;/table:table&gt; im Text</text:p>'
        '<table:table table:name="innen"><table:table-row><table:table-cell>'
        '<text:p>innen</text:p></table:table-cell></table:table-row></table:table>'
        '</table:table-cell></table:table-row>'
        '<table:table table:name="leer"/>'
        '</table:table>'
        '<table:table table:name="Daten">'
        '<table:table-row><table:table-cell office:value-type="string"><text:p>Nr</text:p>'
        '</table:table-cell><table:table-cell office:value-type="string"><text:p>Name</text:p>'
        '</table:table-cell></table:table-row>'
        '<table:table-row><table:table-cell office:value-type="float" office:value="1">'
        '<text:p>1</text:p></table:table-cell><table:table-cell office:value-type="string">'
        '<text:p>eins</text:p></table:table-cell></table:table-row>'
        + ODS_CLOSE)])
    # A comment between rows and a CDATA section in a cell: what no stretch
    # of rows read on its own may hold.
    write_parts(os.path.join(OUT, "kommentar.xlsx"), sheet_workbook(
        HEAD + SHEET_OPEN
        + '<row r="1"><c r="A1" t="inlineStr"><is><t>Nr</t></is></c>'
        '<c r="B1" t="inlineStr"><is><t>Text</t></is></c></row>'
        '<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="inlineStr"><is><t>eins</t></is></c></row>'
        '<!-- <row r="3"><c r="A3"><v>99</v></c></row> -->'
        '<row r="3"><c r="A3"><v>2</v></c>'
        '<c r="B3" t="inlineStr"><is><t><![CDATA[<b>zwei</b> & mehr]]></t></is></c></row>'
        '<row r="4"><c r="A4"><v>3</v></c><c r="B4" t="inlineStr"><is><t>drei</t></is></c></row>'
        + SHEET_CLOSE))


def main():
    os.makedirs(OUT, exist_ok=True)
    rows = sample_rows()
    with open(SAMPLE, "rb") as f:
        sample_bytes = f.read()
    xlsx = os.path.join(OUT, "produkte.xlsx")
    write_workbook(xlsx, [("Produkte", rows)])
    notes = [["Hinweis"], ["Preise in Euro, Stand Dezember"]]
    two = os.path.join(OUT, "zwei_blaetter.xlsx")
    write_workbook(two, [("Hinweise", notes), ("Produkte", rows)])
    to_ods(xlsx, os.path.join(OUT, "produkte.ods"))
    to_ods(two, os.path.join(OUT, "zwei_blaetter.ods"))
    with open(os.path.join(OUT, "produkte.csv.gz"), "wb") as f:
        # mtime 0 and no name: the same bytes every time
        with gzip.GzipFile(fileobj=f, mode="wb", mtime=0, filename="") as g:
            g.write(sample_bytes)
    zip_files(os.path.join(OUT, "produkte.zip"), [("produkte.csv", sample_bytes)])
    stock = "Artikelnummer;Lager\nA-1000;3\n".encode("utf-8")
    zip_files(os.path.join(OUT, "zwei_listen.zip"), [
        ("lieferung/", b""),
        ("lieferung/produkte.csv", sample_bytes),
        ("lieferung/lager.csv", stock),
        ("__MACOSX/lieferung/._produkte.csv", b"\x00\x05\x16\x07"),
        ("lieferung/liesmich.pdf", b"%PDF-1.4\n"),
    ])
    write_part_by_part()
    write_bad(os.path.join(OUT, "boese"))


if __name__ == "__main__":
    main()
