#!/usr/bin/env python3
"""Five weeks of a feed of bench/gen_feed.py through "nur Änderungen" of the
batch program into a small shop, against a whole import of each week's feed
into an empty shop.

    python3 bench/weeks_check.py BATCH READER [ROWS]

BATCH is tabulonconverter-batch; READER a program that prints, as JSON, what
WooCommerce's own product importer stores from a CSV file ({"rows": [{"sku":
..., "name": ..., "other": {"status": ...}}, ...]}), so that the files are
read by the importer's code, not by ours. Each week the supplier changes
prices and texts, drops 3 % of the products, sends 50 new ones, reorders the
rows and updates every time stamp; in week 3 it reverses the columns, in
week 4 five products dropped in week 2 come back, in week 5 a category is
renamed. The shop imports the files the way the notice says
(export_geaendert.csv with "Vorhandene Produkte aktualisieren", then
export_neu.csv without it, then export_entfernt.csv with it; files kept in
"frueher" that it has not imported first). After each week every product of the feed must hold what a
whole import of that week's feed into an empty shop holds, and every product
sent once and no longer in the feed must be a draft. Exit 0 when so.
"""
import csv, json, os, random, shutil, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if len(sys.argv) < 3:
    sys.exit(__doc__)
BATCH = sys.argv[1]
READ = sys.argv[2]
ROWS = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
W = tempfile.mkdtemp(prefix="tabulon-weeks-")
rnd = random.Random(7)


def gen(rows, seed, out):
    subprocess.run(["python3", ROOT + "/bench/gen_feed.py", "--rows", str(rows), "--out", out,
                    "--seed", str(seed)], check=True, stdout=subprocess.DEVNULL)
    with open(out, encoding="utf-8", newline="") as f:
        r = list(csv.reader(f, delimiter=";"))
    return r[0], r[1:]


header, rows = gen(ROWS, 1, W + "/base.csv")
_, extra = gen(400, 2, W + "/extra.csv")
col = {h: i for i, h in enumerate(header)}
SKU = col["merchant_product_id"]
seen = set()
rows = [r for r in rows if not (r[SKU] in seen or seen.add(r[SKU]))]
extra = [r for r in extra if not (r[SKU] in seen or seen.add(r[SKU]))]


def write_feed(path, hdr, rs):
    with open(path, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, delimiter=";", lineterminator="\r\n")
        w.writerow(hdr)
        w.writerows(rs)


steps = W + "/lieferant.schritte"
with open(steps, "w", encoding="utf-8") as f:
    f.write("--utf8\n--zufall 5\n--preisspalte 8=search_price\n--preis-clean\n"
            "--produktname-spalte 4=product_name\n--tagge\n--export-fuer woocommerce\n--nur-aenderungen\n")


def woo_rows(path):
    out = subprocess.run([READ, path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["rows"]


def imp(shop, path, update):
    if not os.path.exists(path):
        return
    for r in woo_rows(path):
        sku = r.get("sku", "").strip()
        if not sku or (sku in shop) != update:
            continue
        p = shop.setdefault(sku, {"fields": {}, "status": "publish"})
        other = r.get("other", {})
        if "status" in other:
            p["status"] = other["status"]
        for k, v in r.items():
            if k in ("status", "other"):
                continue
            p["fields"][k] = v


def import_folder(shop, d):
    imp(shop, d + "/export.csv", False)
    imp(shop, d + "/export.csv", True)
    imp(shop, d + "/export_geaendert.csv", True)
    imp(shop, d + "/export_neu.csv", False)
    imp(shop, d + "/export_entfernt.csv", True)


out = W + "/import"
shop = {}
ever = set()
imported = set()
current = [list(r) for r in rows]
dropped_w2 = []
hdr = list(header)
failures = 0
for week in range(1, 6):
    if week > 1:
        # prices, texts, 3 % dropped, new rows, time stamps, order
        for r in current:
            r[col["last_updated"]] = f"2026-12-{week:02d} 03:00:00"
            if rnd.random() < 0.02:
                r[col["search_price"]] = f"{rnd.randint(5, 500)},{rnd.randint(0, 99):02d}"
            if rnd.random() < 0.01:
                r[col["description"]] = r[col["description"]] + " Neu diese Woche."
        rnd.shuffle(current)
        keep = int(len(current) * 0.97)
        gone = current[keep:]
        current = current[:keep]
        if week == 2:
            dropped_w2 = gone[:5]
        for r in extra[(week - 2) * 50:(week - 1) * 50]:
            r = list(r)
            r[SKU] = f"NEU{week}-" + r[SKU]
            current.append(r)
        if week == 4:
            current += dropped_w2  # products back
        if week == 5:
            for r in current:
                r[col["merchant_category"]] = r[col["merchant_category"]].replace(
                    "Herren>Bekleidung", "Herren>Mode")
    order = list(range(len(hdr)))
    if week >= 3:
        order = order[::-1]  # the supplier moves columns
    feed = W + f"/woche{week}.csv"
    write_feed(feed, [header[i] for i in order], [[r[i] for i in order] for r in current])
    run = subprocess.run([BATCH, "--ausgabe", out, "--schritte", steps, feed],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print("week", week, "failed:", run.stderr)
        sys.exit(1)
    print(f"week {week}:", [l for l in run.stdout.splitlines() if "Änderungen" in l or "Alles" in l])
    # the kept files not imported yet, then the current ones
    kept = out + "/frueher"
    if os.path.isdir(kept):
        for name in sorted(os.listdir(kept)):
            if name not in imported:
                import_folder(shop, kept + "/" + name)
                imported.add(name)
    import_folder(shop, out)
    if os.path.isdir(kept):
        imported.update(os.listdir(kept))
    # what a whole import of this week into an empty shop stores
    whole = W + f"/whole{week}"
    subprocess.run([BATCH, "--ausgabe", whole, "--schritte", steps, feed], check=True,
                   capture_output=True)
    ref = {}
    import_folder(ref, whole)
    skus = {r[SKU].strip() for r in current}
    ever |= skus
    bad = 0
    for sku in ever:
        if sku in skus:
            if shop.get(sku) != ref.get(sku):
                bad += 1
                if bad <= 3:
                    print("  differs:", sku, json.dumps(shop.get(sku), ensure_ascii=False)[:300],
                          "\n   whole:", json.dumps(ref.get(sku), ensure_ascii=False)[:300])
        elif shop.get(sku, {}).get("status") != "draft":
            bad += 1
            if bad <= 3:
                print("  not a draft:", sku, shop.get(sku, {}).get("status"))
    print(f"  {len(skus)} in the feed, {len(ever) - len(skus)} drafts expected: {bad} wrong")
    failures += bad
print("FAIL" if failures else "every week as a whole import")
sys.exit(1 if failures else 0)
