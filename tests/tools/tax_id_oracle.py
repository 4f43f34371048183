#!/usr/bin/python3
"""Checks the program's verdicts on Spanish tax ids against python-stdnum.

Each input line: id valid form expected, as the program gives them (valid 1 or 0; form NIF, NIE,
CIF or -; expected the check characters its body calls for, or - when it has no form). stdnum's
es.nif must agree on validity, except where the program follows the rule that a CIF's control is
a digit for the entity letters A, B, E and H and a letter for N, P, Q, R, S and W (stdnum takes
either); every expected character, and no other, must make an id stdnum takes; and the form
must be the one stdnum's dni, nie or cif module takes. Prints every line that differs and exits 1 when any does.
"""
import sys

from stdnum.es import cif, dni, nie, nif

DIGIT_ONLY = "ABEH"
LETTER_ONLY = "NPQRSW"


def kind_rule_refuses(number):
    return ((number[0] in DIGIT_ONLY and number[-1].isalpha()) or
            (number[0] in LETTER_ONLY and number[-1].isdigit()))


def form_of(number):
    """The form of an id whose check character is right, as stdnum's modules see it."""
    if nie.is_valid(number):
        return "NIE"
    if dni.is_valid(number) or (number[:1] in "KLM" and nif.is_valid(number)):
        return "NIF"
    if cif.is_valid(number):
        return "CIF"
    return "-"


def main():
    bad = 0
    cases = 0
    for line in open(sys.argv[1]):
        cases += 1
        number, valid, form, expected = line.split()
        number = nif.compact(number)
        wanted = nif.is_valid(number)
        if wanted and kind_rule_refuses(number):
            wanted = False
        problems = []
        if (valid == "1") != wanted:
            problems.append("stdnum says %s" % ("valid" if wanted else "invalid"))
        if expected != "-":
            for c in expected:
                fixed = number[:-1] + c
                if not nif.is_valid(fixed) or kind_rule_refuses(fixed):
                    problems.append("check %s does not make it valid" % c)
                elif form_of(fixed) != form:
                    problems.append("form %s, stdnum %s" % (form, form_of(fixed)))
            others = [c for c in "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" if c not in expected]
            for c in others:
                fixed = number[:-1] + c
                if nif.is_valid(fixed) and not kind_rule_refuses(fixed):
                    problems.append("check %s is valid too" % c)
        if problems:
            print(line.strip(), "; ".join(problems))
            bad += 1
    if cases == 0:
        print("no cases")
        bad = 1
    sys.exit(1 if bad else 0)


main()
