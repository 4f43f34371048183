#!/usr/bin/env python3
"""Compares the ledger's trial balance (a text report, COTRIAL) with hledger's balance of the
same journal: every detail account of the report has hledger's balance, every account hledger
shows is on the report, and the report's totals of the journal are hledger's sum of the debits.
Prints what differs and exits 1 when anything does.

    bench/trial_check.py TRIAL.TXT HLEDGER-BALANCE.CSV HLEDGER-DEBITS.CSV
"""
import csv
import sys


def cents(text):
    """An amount of the report (thousands grouped by ',') or of hledger (its commodity after it,
    "29836.23 EUR"), in cents."""
    text = "".join(c for c in text if c.isdigit() or c in ".-")
    return round(float(text) * 100) if text else 0


def report(path):
    """The detail accounts' balances and the totals line of the report (columns of widths 10,
    40, 17, 17 and 17 characters, one blank between them; a zero amount is left blank), a text
    file in UTF-8. The report is set in small print: a text file has a blank in its place at the
    start of each line."""
    balances, totals = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith(" "):
                line = line[1:]
            code = line[:10]
            if code.isdigit() and len(code) == 10:
                balances[code] = cents(line[88:105])
            elif line.startswith("Totals of the journal"):
                totals = [cents(w) for w in line[22:].split()]
    return balances, totals


def hledger(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    amounts = {row[0]: cents(row[1]) for row in rows[1:] if row and row[0] != "total"}
    total = next((cents(row[1]) for row in rows if row and row[0] == "total"), None)
    return amounts, total


def main(argv):
    balances, totals = report(argv[1])
    theirs, _ = hledger(argv[2])
    _, debits = hledger(argv[3])
    wrong = []
    for code, own in sorted(balances.items()):
        if own != theirs.get(code, 0):
            wrong.append(f"account {code}: report {own / 100:.2f}, hledger {theirs.get(code, 0) / 100:.2f}")
    for code in sorted(set(theirs) - set(balances)):
        if theirs[code] != 0:
            wrong.append(f"account {code}: not on the report, hledger {theirs[code] / 100:.2f}")
    if totals is None or len(totals) != 2:
        wrong.append(f"the report's totals line is missing or not two amounts: {totals}")
    elif totals[0] != totals[1] or totals[0] != debits:
        wrong.append(f"totals: report {totals[0] / 100:.2f} / {totals[1] / 100:.2f}, hledger debits "
                     f"{(debits or 0) / 100:.2f}")
    if not balances:
        wrong.append("the report shows no detail account")
    for w in wrong:
        print("trial_check: " + w, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
