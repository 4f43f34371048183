#!/usr/bin/env python3
"""check_spelling.py <source root>: checks the spelling of what the programs say to a user (the
message catalogues, the help pages and the menus) with hunspell's British English dictionary
(en_GB, the spelling the system writes), its Spanish one (es_ES) and the system's own words in
words.txt beside this script.

A catalogue entry, a line of a help file or help page, or a menu's item is one passage. A passage
is checked in the language whose dictionary knows more of its words (the pages declare theirs),
so an English message that happens to hold a Spanish word ("Posible loss of data") is still
caught. Names in capitals (VAT, CODICC), words with digits or underscores and words capitalised
inside (PgUp, FileStruct) are the system's identifiers and not checked. Prints each unknown word
with where it is and exits 1 when there is one."""

import html
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(sys.argv[1])
HERE = pathlib.Path(__file__).resolve().parent
LANGUAGES = ("en_GB", "es_ES")

# The catalogues: C++ files whose string literals are the entries "NNNN text" separated by tabs.
CATALOGUES = [
    "engine/core/messages.cpp",
    "ledger/ledger_catalogue.cpp",
    "billing/invoice_hooks.cpp",
]
HELP_PAGES = ["ledger/app/COindex*.html", "billing/app/GAindex*.html"]
HELP_FILES = ["ledger/app/*HELP.HLP", "billing/app/*HELP.HLP"]
# The menus: a line is a title, or a tab, the item's text, a comma and its task.
MENUS = ["ledger/app/*MENU.PMT", "billing/app/*MENU.PMT"]

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ENTRY = re.compile(r"^(\d{4}) (.*)$", re.S)
PRINTF = re.compile(r"%[-+ #0-9.]*[a-zA-Z]")
# File names (COREPORTS.PPN, %APNAME%report.ppn) and the variables written inside them.
FILE_NAME = re.compile(r"[\w%$]+\.[A-Za-z]{2,4}\b")
VARIABLE = re.compile(r"%\w+%")
WORD = re.compile(r"\w+(?:'\w+)*")


def unescape(text):
    """The bytes a C++ literal stands for, read as Windows-1252."""
    out = bytearray()
    i = 0
    simple = {"n": 10, "r": 13, "t": 9, "\\": 92, '"': 34, "'": 39, "?": 63, "0": 0}
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        nxt = text[i + 1]
        if nxt == "x":
            digits = re.match(r"[0-9a-fA-F]+", text[i + 2 :]).group(0)
            out.append(int(digits, 16))
            i += 2 + len(digits)
        else:
            out.append(simple.get(nxt, ord(nxt)))
            i += 2
    try:
        return out.decode("utf-8")
    except UnicodeDecodeError:
        return out.decode("cp1252")


def catalogue_passages(path):
    source = path.read_text(encoding="utf-8")
    strings = []  # adjacent literals are one string, as the compiler joins them
    end = None
    for found in LITERAL.finditer(source):
        text = unescape(found.group(1))
        if end is not None and not source[end : found.start()].strip():
            strings[-1] += text
        else:
            strings.append(text)
        end = found.end()
    for string in strings:
        # An entry's text may hold tabs of its own; the next entry starts with its code.
        for entry in re.split(r"\t(?=\d{4} )", string):
            found = ENTRY.match(entry)
            if found:
                yield (f"{path.relative_to(ROOT)}: message {found.group(1)}", found.group(2))


def help_page_passages(path):
    text = path.read_bytes().decode("cp1252")
    language = "es_ES" if re.search(r'<html lang="es"', text) else "en_GB"
    for number, line in enumerate(text.split("\n"), 1):
        plain = html.unescape(re.sub(r"<[^>]*>", " ", line))
        if plain.strip():
            yield (f"{path.relative_to(ROOT)}:{number}", plain, language)


def help_file_passages(path):
    for number, line in enumerate(path.read_bytes().decode("cp1252").split("\n"), 1):
        text = re.sub(r"^\s*\d+\s", "", line)
        if text.strip():
            yield (f"{path.relative_to(ROOT)}:{number}", text)


def menu_passages(path):
    for number, line in enumerate(path.read_bytes().decode("cp1252").split("\n"), 1):
        text = line.strip().split(",", 1)[0]
        if text:
            yield (f"{path.relative_to(ROOT)}:{number}", text)


def checked_words(text):
    """The words of a passage that are spelled like words of a language, not identifiers."""
    words = []
    text = PRINTF.sub(" ", FILE_NAME.sub(" ", VARIABLE.sub("", text)))
    for token in WORD.findall(text):
        if re.search(r"[\d_]", token) or len(token) == 1:
            continue
        if token.isupper() or re.search(r"[A-Z]", token[1:]):
            continue
        words.append(token)
    return words


def unknown(language, words):
    """The words of a set that the dictionary of a language does not know."""
    listed = "\n".join(sorted(words)) + "\n"
    result = subprocess.run(
        ["hunspell", "-d", language, "-i", "utf-8", "-l"],
        input=listed.encode("utf-8"),
        capture_output=True,
        check=True,
    )
    return set(result.stdout.decode("utf-8").split())


def main():
    own = set()
    for line in (HERE / "words.txt").read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            own.add(line)
    passages = []  # (where, words, the language it must be in or None)
    for name in CATALOGUES:
        if not (ROOT / name).is_file():
            print(f"check_spelling: the catalogue {name} is missing", file=sys.stderr)
            return 1
        for where, text in catalogue_passages(ROOT / name):
            passages.append((where, checked_words(text), None))
    for pattern in HELP_PAGES:
        for path in sorted(ROOT.glob(pattern)):
            for where, text, language in help_page_passages(path):
                passages.append((where, checked_words(text), language))
    for pattern in HELP_FILES:
        for path in sorted(ROOT.glob(pattern)):
            for where, text in help_file_passages(path):
                passages.append((where, checked_words(text), None))
    for pattern in MENUS:
        for path in sorted(ROOT.glob(pattern)):
            for where, text in menu_passages(path):
                passages.append((where, checked_words(text), None))
    every = {w for _, words, _ in passages for w in words}
    if not every:
        print("check_spelling: no words found to check", file=sys.stderr)
        return 1
    unknown_in = {language: unknown(language, every) for language in LANGUAGES}
    faults = 0
    for where, words, language in passages:
        if language is None:
            language = min(
                LANGUAGES, key=lambda lang: sum(w in unknown_in[lang] for w in words)
            )
        wrong = [w for w in words if w in unknown_in[language] and w not in own]
        if wrong:
            faults += 1
            print(f"{where}: {', '.join(dict.fromkeys(wrong))} ({language})")
    checked = len(passages)
    if faults:
        print(f"check_spelling: {faults} of {checked} passages hold unknown words; correct them, "
              f"or add the system's own words to {HERE / 'words.txt'}")
        return 1
    print(f"check_spelling: {checked} passages spelled as the dictionaries and words.txt have them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
