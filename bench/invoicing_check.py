#!/usr/bin/env python3
"""Compares what the billing program's invoicing run wrote with what its SQLite peer
(invoicing_peer.py) wrote: the invoices (lines and footers with their totals), the VAT
registry, the payments with their due dates, the marks on the notes, the series' last number
and the customers' balances. The program's data files are read with the independent reader
(tests/tools/read_records.py, which also checks each index against its data file), their field
widths and keys taken from the application's data dictionary. Prints the first differences and
exits 1 when there is any, or when nothing was invoiced.

    bench/invoicing_check.py DICTIONARY WORK PEER_DB
"""
import os
import sqlite3
import subprocess
import sys
from decimal import Decimal

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools",
                      "read_records.py")


def dictionary(path):
    """Each file's name -> (field names, widths, keys as the reader takes them)."""
    names, fields, keys = {}, {}, {}
    with open(path, encoding="cp1252") as f:
        for line in f.read().splitlines():
            number = line[:2]
            if line[2:4] == "**":
                names[number] = line[6:].strip()
                fields[number] = []
            elif line[2:3] == "<" and line.endswith(">"):
                # The keys of file n are on the lines numbered 30 + n.
                digits = line[3:-1]
                keys.setdefault(f"{int(number) - 30:02d}", []).append("+".join(
                    f"{int(digits[i:i + 4])}:{int(digits[i + 4:i + 7])}"
                    for i in range(0, len(digits), 7)))
            elif number in fields and len(line.split()) == 4:
                _, _, width, typed = line.split()
                fields[number].append((typed[1:].upper(), int(width)))
    return {names[n]: ([f for f, _ in fields[n]], [w for _, w in fields[n]],
                       ",".join(keys.get(n, []))) for n in names}


def ours(dict_path, work, name):
    fields, widths, keys = dictionary(dict_path)[name]
    data = os.path.join(work, name + ".FD")
    if not os.path.exists(data):
        return []
    out = subprocess.run([sys.executable, READER, data, ",".join(map(str, widths)), "--index",
                          os.path.join(work, name + ".DIR"), "--keys", keys],
                         capture_output=True, text=True, encoding="cp1252")
    if out.returncode != 0:
        sys.exit(f"invoicing_check: {name}: {out.stderr.strip()}")
    rows = []
    for line in out.stdout.splitlines():
        values = line.split("|")[1:]
        rows.append(dict(zip(fields, values)))
    return rows


def number(text):
    return Decimal(str(text).strip() or "0").normalize()


def cents(value):
    return int(number(value) * 100)


def our_results(dict_path, work):
    invoices, registry, payments, notes, series, balances = {}, {}, {}, {}, {}, {}
    for r in ours(dict_path, work, "gainvoice"):
        invoices[(int(number(r["NUMBER"])), r["SERIES"], int(number(r["N_LINE"])))] = (
            r["DATE"], r["CUSTOMER"], r["NAME"], r["TAXID"], r["PAYMETH"],
            int(number(r["DNOTE"])), r["ITEM"], r["DESCRIPTION"], number(r["QTY"]),
            number(r["PRICE"]), number(r["DISCOUNT"]), r["VATCODE"], cents(r["VATRATE"]),
            cents(r["BASE"]), cents(r["VAT"]), cents(r["TOTAL"]))
    for r in ours(dict_path, work, "garegis"):
        registry[(int(number(r["NUMBER"])), r["SERIES"], int(number(r["N_LINE"])))] = (
            r["DATE"], r["CUSTOMER"], r["TAXID"], r["NAME"], cents(r["VATRATE"]),
            cents(r["BASE"]), cents(r["VAT"]), cents(r["SURCHARGE"]), cents(r["TOTAL"]))
    for r in ours(dict_path, work, "gapayment"):
        payments[(int(number(r["NUMBER"])), r["SERIES"], int(number(r["N_LINE"])))] = (
            r["CUSTOMER"], r["DUEDATE"], cents(r["AMOUNT"]), r["PAID"] in ("1", "T", "Y"),
            r["IBAN"])
    for r in ours(dict_path, work, "gadnote"):
        notes[(int(number(r["NOTE"])), int(number(r["N_LINE"])))] = (
            r["INVOICED"] in ("1", "T", "Y"), int(number(r["INVNUMBER"])), r["INVSERIES"])
    for r in ours(dict_path, work, "gaseries"):
        series[r["SERIES"]] = int(number(r["LASTNUM"]))
    for r in ours(dict_path, work, "gacustomer"):
        balances[r["CODE"]] = cents(r["BALANCE"])
    return invoices, registry, payments, notes, series, balances


def peer_results(path):
    db = sqlite3.connect(path)
    q = db.execute
    invoices = {(n, s, l): (d, c, na, t, p, dn, it, de, number(qt), number(pr), number(di), vc,
                            vr, b, v, tt)
                for n, s, l, d, c, na, t, p, dn, it, de, qt, pr, di, vc, vr, b, v, tt
                in q("SELECT * FROM invoice")}
    registry = {(n, s, l): tuple(rest) for n, s, l, *rest in q("SELECT * FROM registry")}
    payments = {(n, s, l): (c, d, a, bool(p), i)
                for n, s, l, c, d, a, p, i in q("SELECT * FROM payment")}
    notes = {(n, l): (bool(i), num or 0, s or "")
             for n, l, i, num, s in q("SELECT note, line, invoiced, invnumber, invseries FROM note")}
    series = dict(q("SELECT series, lastnum FROM series"))
    balances = dict(q("SELECT code, balance FROM customer"))
    return invoices, registry, payments, notes, series, balances


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    mine = our_results(argv[1], argv[2])
    theirs = peer_results(argv[3])
    faults = 0
    for what, a, b in zip(("invoice records", "registry records", "payments", "notes", "series",
                           "customer balances"), mine, theirs):
        for key in sorted(set(a) | set(b), key=str):
            if a.get(key) != b.get(key):
                if faults < 20:
                    print(f"{what} {key}: program {a.get(key)} peer {b.get(key)}",
                          file=sys.stderr)
                faults += 1
    if not any(l == 0 for (_, _, l) in mine[0]):
        print("invoicing_check: the program made no invoice", file=sys.stderr)
        faults += 1
    if faults:
        print(f"invoicing_check: {faults} differences", file=sys.stderr)
        return 1
    print(f"invoicing_check: {sum(1 for k in mine[0] if k[2] == 0)} invoices, "
          f"{len(mine[0])} invoice records, {len(mine[1])} registry records and "
          f"{len(mine[2])} payments agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
