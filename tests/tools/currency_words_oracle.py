#!/usr/bin/python3
"""Checks amounts with their currency's words against num2words (to='currency').

English must be num2words' text as it stands. Spanish is compared without accents (num2words
writes "veintiun" where Spanish writes "veintiún"), with a whole amount's " con cero céntimos"
left out and with "de" between "millón"/"millones" and the currency, as the billing program
writes them ("un euro", "un millón de euros").

Each input line: amount|language|currency|words (amount with a '.' and two decimals, language es
or en, words in UTF-8, as a printed text file has them, or else Windows-1252, as the engine
keeps them). Prints every line that differs and exits 1 when any does.
"""
import re
import sys
import unicodedata
from decimal import Decimal

from num2words import num2words


def plain(text):
    return "".join(c for c in unicodedata.normalize("NFD", text)
                   if unicodedata.category(c) != "Mn")


def expected(amount, language, currency):
    words = num2words(Decimal(amount), to="currency", lang=language, currency=currency)
    words = re.sub(r" +", " ", words)
    if language == "es":
        words = words.replace(" con cero céntimos", "").replace(" con cero centavos", "")
        words = re.sub(r"\b(millón|millones) (euros|dólares)\b", r"\1 de \2", words)
        words = plain(words)
    return words


def decoded(line):
    try:
        return line.decode("utf-8")
    except UnicodeDecodeError:
        return line.decode("cp1252")


def main():
    bad = 0
    with open(sys.argv[1], "rb") as lines:
        for line in lines:
            amount, language, currency, words = decoded(line).rstrip("\r\n").split("|", 3)
            want = expected(amount, language, currency)
            got = plain(words) if language == "es" else words
            if got != want:
                print(amount, language, currency, repr(words), "expected", repr(want))
                bad += 1
    sys.exit(1 if bad else 0)


main()
