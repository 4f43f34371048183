#!/usr/bin/python3
"""Checks amounts in Spanish words against num2words, where its forms agree with the billing
program's: accents dropped, hundreds formed from a units word written apart ("dos cientos"),
and "uno" kept before "mil" and "millones" as the program writes it.

Each input line: number|words (words in Windows-1252). Prints every line that differs and exits
1 when any does.
"""
import re
import sys
import unicodedata

from num2words import num2words

UNITS_HUNDREDS = {"doscientos": "dos cientos", "trescientos": "tres cientos",
                  "cuatrocientos": "cuatro cientos", "seiscientos": "seis cientos",
                  "ochocientos": "ocho cientos"}


def plain(text):
    return "".join(c for c in unicodedata.normalize("NFD", text)
                   if unicodedata.category(c) != "Mn")


def program_form(number):
    words = num2words(number, lang="es")
    for joined, apart in UNITS_HUNDREDS.items():
        words = words.replace(joined, apart)
    words = re.sub(r"\bveintiún\b", "veintiuno", words)
    words = re.sub(r"(?<=\S) un (mil|millones)\b", r" uno \1", words)
    words = re.sub(r"^un mil\b", "mil", words)
    return plain(words)


def main():
    bad = 0
    with open(sys.argv[1], encoding="cp1252") as lines:
        for line in lines:
            number, words = line.rstrip("\r\n").split("|", 1)
            expected = program_form(int(number))
            if plain(words) != expected:
                print(number, repr(words), "expected", repr(expected))
                bad += 1
    sys.exit(1 if bad else 0)


main()
