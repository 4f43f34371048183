#!/usr/bin/python3
"""Checks the program's verdicts on EU VAT numbers against python-stdnum.

Each input line: number verdict, as the program gives them (verdict valid, form, check or
unknown). stdnum's eu.vat must take exactly the numbers the program finds valid. Prints every
line that differs and exits 1 when any does.
"""
import sys

from stdnum.eu import vat


def main():
    bad = 0
    for line in open(sys.argv[1]):
        number, verdict = line.split()
        ours = verdict == "valid"
        theirs = vat.is_valid(number)
        if ours != theirs:
            bad += 1
            print(f"{number}: program {verdict}, stdnum {'valid' if theirs else 'not valid'}")
    sys.exit(1 if bad else 0)


main()
