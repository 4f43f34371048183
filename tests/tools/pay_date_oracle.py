#!/usr/bin/python3
"""Checks instalment dates against month arithmetic done with dateutil.

Each input line: date first_delay days months number pay_days result (pay_days "-" for none,
result "-" for the empty text). Prints every line whose result differs and exits 1 when any does.
"""
import sys
from datetime import date, timedelta

from dateutil.relativedelta import relativedelta


def month_end(d):
    return (d.replace(day=1) + relativedelta(months=1) - timedelta(days=1)).day


def instalment(start, first_delay, days, months, number, pay_days):
    if number == 0:
        return start
    if first_delay != 0 and first_delay % 30 == 0 and days == 0:
        d = start + relativedelta(months=first_delay // 30)
    else:
        d = start + timedelta(days=first_delay)
    if number > 1:
        if days != 0:
            d += timedelta(days=days * (number - 1))
        elif months != 0:
            d += relativedelta(months=months * (number - 1))
    listed = sorted(p for p in pay_days if 1 <= p <= 31)
    if listed:
        # The first pay day on or after the date, a pay day past the month's end being its last.
        candidates = []
        for first in (d.replace(day=1), d.replace(day=1) + relativedelta(months=1)):
            candidates += [first.replace(day=min(p, month_end(first))) for p in listed]
        d = min(c for c in candidates if c >= d)
    return d


def main():
    bad = 0
    for line in open(sys.argv[1]):
        text, first_delay, days, months, number, pay_days, result = line.split()
        start = date(int(text[:4]), int(text[4:6]), int(text[6:]))
        listed = [] if pay_days == "-" else [int(p) for p in pay_days.split(",")]
        expected = instalment(start, int(first_delay), int(days), int(months), int(number), listed)
        if expected.strftime("%Y%m%d") != result:
            print(line.strip(), "expected", expected.strftime("%Y%m%d"))
            bad += 1
    sys.exit(1 if bad else 0)


main()
