#!/usr/bin/env python3
"""Rewrites the billing demo's customers, their bank accounts and delivery notes in a folder
holding a copy of billing/demo (after make_demo.py), so that the invoicing run of January 2026
makes N invoices: N customers, with NOTES delivery notes among them (one each by default), each
note of three lines (two VAT rates) dated in January. The notes go to the customers in turn, so
that in date order the customers' notes are interleaved. The customers take the demo customers'
payment methods in turn.

    bench/billing_notes.py INVOICES FOLDER [NOTES]
"""
import csv
import os
import sys


def rows(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


# The columns of each file written as numbers; the others are quoted texts, as in the demo.
NUMBERS = {"GACUSTOMER.CSV": {12, 13, 16}, "GABANK.CSV": {1},
           "GADNOTE.CSV": {0, 1, 6, 7, 8, 10, 11, 12}}


def write(folder, name, table):
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
        for row in table:
            f.write(",".join(v if i in NUMBERS[name] else '"' + v + '"'
                             for i, v in enumerate(row)) + "\r\n")


def main(argv):
    count, folder = int(argv[1]), argv[2]
    note_count = int(argv[3]) if len(argv) > 3 else count
    if count < 1 or note_count < count:
        sys.exit("billing_notes: give at least one invoice and at least as many notes")
    customers = rows(folder, "GACUSTOMER.CSV")
    banks = rows(folder, "GABANK.CSV")
    # A note of the demo with three lines and two VAT rates is the pattern of every note.
    notes = rows(folder, "GADNOTE.CSV")
    lines = [r for r in notes if r[0] == "1001" and r[1] != "0"][:3]
    if len(lines) < 3:
        sys.exit("billing_notes: the demo's first note has fewer than three lines")
    new_customers, new_banks, new_notes = [], [], []
    for i in range(count):
        code = f"C{i + 1:05d}"
        base = customers[i % len(customers)]
        new_customers.append([code, f"{base[1][:30]} {i + 1}"] + base[2:15] +
                             [f"43{i + 1:08d}"] + base[16:])
        bank = banks[i % len(banks)]
        new_banks.append([code] + bank[1:7] + [f"MD-{code}"])
    for i in range(note_count):
        code = f"C{i % count + 1:05d}"
        note = str(100001 + i)
        date = f"202601{1 + (i * 28) // note_count:02d}" if note_count > count else \
            f"202601{1 + i % 28:02d}"
        new_notes.append([note, "0", date, code, "", "", "0", "0", "0", "", "0", "0", "0", ""])
        for line in lines:
            new_notes.append([note, line[1], date, code] + line[4:])
    write(folder, "GACUSTOMER.CSV", new_customers)
    write(folder, "GABANK.CSV", new_banks)
    write(folder, "GADNOTE.CSV", new_notes)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
