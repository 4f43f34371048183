#!/usr/bin/python3
"""Checks the program's verdicts on IBANs against python-stdnum.

Each input line: iban valid expected, as the program gives them (valid 1 or 0; expected the check
digits the country and account call for, or - when it has no IBAN's form). stdnum's iban (without
the country's own account checks) must agree on validity, and on the check digits; check digits
01 and 99 are never an IBAN's (they run from 02 to 98), though stdnum takes them when their
remainder agrees. Prints every
line that differs and exits 1 when any does.
"""
import sys

from stdnum import iban


def main():
    bad = 0
    cases = 0
    for line in open(sys.argv[1]):
        cases += 1
        number, valid, expected = line.split()
        wanted = (iban.is_valid(number, check_country=False) and
                  number[2:4] == iban.calc_check_digits(number))
        problems = []
        if (valid == "1") != wanted:
            problems.append("stdnum says %s" % ("valid" if wanted else "invalid"))
        if expected != "-":
            digits = iban.calc_check_digits(number)
            if digits != expected:
                problems.append("stdnum's check digits are %s" % digits)
            if not iban.is_valid(number[:2] + digits + number[4:], check_country=False):
                problems.append("stdnum does not take it with them")
        if problems:
            print(line.strip(), "; ".join(problems))
            bad += 1
    if cases == 0:
        print("no cases")
        bad = 1
    sys.exit(1 if bad else 0)


main()
