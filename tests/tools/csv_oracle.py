#!/usr/bin/env python3
"""CSV files as python's csv module writes and reads them, in the dialects a spreadsheet or a
script uses: the oracle of the CSV import and export tests.

  csv_oracle.py make DIALECT FILE           writes the items of ROWS in the dialect
  csv_oracle.py same DIALECT MADE EXPORTED  exit 0 when both files hold the same items (numbers
                                            and dates compared as values), else says how they differ
  csv_oracle.py names FILE                  prints the values of the second column, one a line, as
                                            python reads a plain or spreadsheet file (UTF-8)

Columns: code, name, date, price.
"""
import csv
import datetime
import decimal
import sys

ROWS = [
    ("A1", 'P\u00e9rez & Ni\u00f1o, "La Huerta" S.L.', datetime.date(2026, 1, 31),
     decimal.Decimal("1234.56")),
    ("B2", "Manguera; 15 m\nverde", datetime.date(2026, 12, 5), decimal.Decimal("-3.25")),
    ("C3", "Caf\u00e9 \u20ac", None, decimal.Decimal("0")),
    ("D4", "plain", datetime.date(2026, 2, 28), decimal.Decimal("1000000")),
]
HEADER = ("Code", "Name", "Since", "Price")

# name: delimiter, decimal mark, date format, header row, byte-order mark, quoting
DIALECTS = {
    "spreadsheet": (";", ",", "%d/%m/%Y", True, True, csv.QUOTE_MINIMAL),
    "plain": (",", ".", "%Y-%m-%d", True, False, csv.QUOTE_MINIMAL),
    "tab": ("\t", ".", "%Y%m%d", False, False, csv.QUOTE_MINIMAL),
    "allquoted": (";", ",", "%d.%m.%Y", True, True, csv.QUOTE_ALL),
}


def write(name, path):
    delimiter, decimal_mark, dates, header, bom, quoting = DIALECTS[name]
    with open(path, "w", newline="", encoding="utf-8-sig" if bom else "utf-8") as out:
        writer = csv.writer(out, delimiter=delimiter, quoting=quoting)
        if header:
            writer.writerow(HEADER)
        for code, text, date, price in ROWS:
            writer.writerow((code, text, date.strftime(dates) if date else "",
                             str(price).replace(".", decimal_mark)))


def read(name, path):
    delimiter, decimal_mark, dates, header, _, _ = DIALECTS[name]
    with open(path, newline="", encoding="utf-8-sig") as source:
        rows = list(csv.reader(source, delimiter=delimiter))
    if header:
        rows = rows[1:]
    items = []
    for code, text, date, price in rows:
        items.append((code, text,
                      datetime.datetime.strptime(date, dates).date() if date else None,
                      decimal.Decimal(price.replace(decimal_mark, "."))))
    return items


def main():
    if sys.argv[1] == "make":
        write(sys.argv[2], sys.argv[3])
        return 0
    if sys.argv[1] == "names":
        with open(sys.argv[2], newline="", encoding="utf-8-sig") as source:
            sample = source.read()
        delimiter = ";" if sample.count(";") > sample.count(",") else ","
        for row in list(csv.reader(sample.splitlines(True), delimiter=delimiter))[1:]:
            print(row[1])
        return 0
    made = read(sys.argv[2], sys.argv[3])
    exported = read(sys.argv[2], sys.argv[4])
    if made != exported:
        print("made:    ", made)
        print("exported:", exported)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
