#!/usr/bin/env python3
"""Writes N journal lines for the ledger's CSV journal import (COJRNCSV.PRC): date (YYYYMMDD),
entry, line, type, debit account, credit account, amount, concept, document, with CR LF line
ends. The accounts are the detail accounts of the demo chart (ledger/demo/COACCOUNT.CSV); every
entry balances (one or two debit lines and one credit line for their sum) and falls in 2026.
The lines come from a fixed seed, so the same N gives the same file.

    bench/journal_csv.py LINES > journal.csv
"""
import csv
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHART = os.path.join(HERE, "..", "ledger", "demo", "COACCOUNT.CSV")


def detail_accounts():
    with open(CHART, encoding="cp1252", newline="") as f:
        return [row[0] for row in csv.reader(f) if len(row[0]) == 10]


def main(argv):
    lines = int(argv[1])
    accounts = detail_accounts()
    rng = random.Random(40)
    out = sys.stdout.buffer
    entry = 0
    written = 0
    while written < lines:
        entry += 1
        day = 1 + (entry * 365) // (lines // 2 + 2)  # entries spread over the year, in date order
        month, mday = divmod(min(day, 360) - 1, 30)
        date = f"2026{month + 1:02d}{min(mday + 1, 28):02d}"
        debits = 1 if lines - written < 3 else rng.choice((1, 1, 2))
        amounts = [rng.randrange(1, 1_000_000) for _ in range(debits)]  # cents
        rows = [("", rng.choice(accounts), "", cents) for cents in amounts]
        rows.append(("", "", rng.choice(accounts), sum(amounts)))
        for number, (kind, debit, credit, cents) in enumerate(rows, 1):
            text = f'{date},{entry},{number},{kind},{debit},{credit},{cents // 100}.{cents % 100:02d},' \
                   f'"Entry {entry} line {number}",D{entry:06d}\r\n'
            out.write(text.encode("ascii"))
            written += 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
