#!/usr/bin/python3
"""Checks bank control digits and IBANs against python-stdnum.

Each input line: bank branch account result, result being the program's comma list
"CCdd,bank,branch,control,account". Prints every line that differs and exits 1 when any does.
"""
import sys

from stdnum import iban
from stdnum.es import ccc


def main():
    bad = 0
    for line in open(sys.argv[1]):
        bank, branch, account, result = line.split()
        control = ccc.calc_check_digits(bank + branch + "00" + account)
        bban = bank + branch + control + account
        code = "ES" + iban.calc_check_digits("ES00" + bban) + bban
        expected = ",".join([code[:4], bank, branch, control, account])
        if result != expected or not iban.is_valid(code) or not ccc.is_valid(bban):
            print(line.strip(), "expected", expected)
            bad += 1
    sys.exit(1 if bad else 0)


main()
