#!/usr/bin/python3
"""Writes a supplier's price list as an Excel workbook (with Debian's
python3-openpyxl), and beside it the same sheet as a CSV file, each cell the
text a spreadsheet shows, for the workbook benchmarks (compare_workbooks.sh).

    /usr/bin/python3 bench/gen_workbook.py --rows 100000 --out /tmp/tabulon-bench/liste.xlsx

30 columns: article numbers and names as text, EANs as long numbers, prices
and weights with decimals, stock counts, a date, a yes/no, descriptions,
image addresses and attributes; the same rows for the same --seed.
"""
import argparse
import csv
import datetime
import random

import openpyxl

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True, help="the workbook (.xlsx); the CSV beside it")
    args = parser.parse_args()
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Preisliste")
    sheet.append(HEADER)
    csv_path = args.out.rsplit(".", 1)[0] + ".csv"
    with open(csv_path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, delimiter=";")
        out.writerow(HEADER)
        for cells in rows(args.rows, random.Random(args.seed)):
            sheet.append(cells)
            out.writerow([shown(c) for c in cells])
    book.save(args.out)


if __name__ == "__main__":
    main()
