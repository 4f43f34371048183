#!/usr/bin/env bash
# Makes the starting corpora of the fuzz targets from the repository's fixtures:
#   fuzz/seeds.sh <build-dir> [corpus-dir]
# <build-dir> is the fuzz build (build/fuzz); the corpora go to <corpus-dir> (default
# <build-dir>/corpus), one folder per target: expression, procedure, dictionary, menu, language,
# record_file, csv_import, form, print_document. Existing folders are added to, so a corpus that
# grew while fuzzing is kept.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: fuzz/seeds.sh <build-dir> [corpus-dir]}"
corpus="$(realpath -m "${2:-$build/corpus}")"
fixtures=("$root/tests/e2e/fixtures" "$root/ledger/app" "$root/billing/app")

for target in expression procedure dictionary menu language record_file csv_import form \
  print_document; do
  mkdir -p "$corpus/$target"
done

# Copies the fixture files matching a name pattern into a corpus folder, named after their path.
copy_files() {
  local pattern="$1" into="$corpus/$2" file
  while IFS= read -r file; do
    cp "$file" "$into/$(realpath --relative-to="$root" "$file" | tr '/' '_')"
  done < <(find "${fixtures[@]}" -type f -name "$pattern" | sort)
}

# Writes one seed per line of standard input (CR removed, blank lines skipped), named after its
# content so that a line seen twice is one seed.
seed_lines() {
  local into="$corpus/$1" line
  while IFS= read -r line || [ -n "$line" ]; do
    line="${line%$'\r'}"
    [ -z "$line" ] && continue
    printf '%s' "$line" > "$into/$(printf '%s' "$line" | sha1sum | cut -c1-16)"
  done
}

copy_files '*DICC.DAT' dictionary
copy_files 'STOCK.DAT' dictionary
copy_files '*.PMT' menu
copy_files '*.PPN' menu
copy_files '*.PRC' procedure
copy_files '*.PDC' print_document

# Expressions: the assignments of the calculation files, the statements of the procedures that
# are neither labels, comments nor keywords, the first texts of the case tables of the language's
# tests, and a few written here.
find "${fixtures[@]}" -type f -name '*CLCFIX.DAT' -exec cat {} + | seed_lines expression
find "${fixtures[@]}" -type f -name '*.PRC' -exec cat {} + |
  grep -E "^[A-Za-z_][A-Za-z0-9_.{}]*[$#%]?=" | seed_lines expression
python3 - "$root"/tests/engine/lang/*_test.cpp <<'PY' | seed_lines expression
import ast, re, sys
for path in sys.argv[1:]:
    for m in re.finditer(r'\{"((?:[^"\\\n]|\\.)*)",', open(path, encoding="utf-8").read()):
        try:
            text = ast.literal_eval('"' + m.group(1) + '"')
        except (SyntaxError, ValueError):
            continue
        if "\n" not in text and "\r" not in text:
            print(text)
PY
seed_lines expression <<'LINES'
X=3;(X=X+1)>3
A%=2;B%=A%*10
(A#+B#)*C#/I-J
S$+' '+T$
FN#PARM('1-9,10-99,100-999';42;0)
FN$TRIM(I)+','+FN$TRIM(A#)
LINES

# Language files: replacement texts with gaps, a line break, codes out of order and formats.
printf '0001 Uno\r\n0003 Tres\\nlineas\r\n0031 Proceso no definido\r\n0033\r\n' \
  > "$corpus/language/gaps"
printf '0005 cinq\n0003 trois\n 006 six\n12.5 x\n0000 zero\n\n0007 sept\n' \
  > "$corpus/language/order"
for code in $(seq 1000 1299); do printf '%d text %d\r\n' "$code" "$code"; done \
  > "$corpus/language/beyond-256"
printf '0004 Not found: %%s (%%i)\r\n0009 Error %%s%%s\r\n1000 App %%%%\r\n1255 Last\r\n' \
  > "$corpus/language/formats"

# Forms: each field specification of the definition files (ACBOUND$), followed by the screen
# lines of a screen file of the same folder, and the specifications of the forms' documentation.
python3 - "$corpus/form" "${fixtures[@]}" <<'PY'
import hashlib, pathlib, re, sys
into, folders = pathlib.Path(sys.argv[1]), [pathlib.Path(f) for f in sys.argv[2:]]
def seed(text):
    (into / hashlib.sha1(text.encode("latin-1")).hexdigest()[:16]).write_bytes(text.encode("latin-1"))
for folder in folders:
    screens = []
    for pan in sorted(folder.rglob("*.PAN")):
        screens += [line[3:-1] for line in pan.read_text("latin-1").splitlines() if len(line) > 4]
    for ppn in sorted(folder.rglob("*.PPN")):
        for spec in re.findall(r'ACBOUND\$="(.*)"', ppn.read_text("latin-1")):
            seed(spec + "\n" + "\n".join(screens))
for spec in ["'Kgs:':'26','Tot:':'26' /FD$=\"_SUM#,_TOT#\"", "'Code';'A10'",
             "'Name:':'A20'/ROW=5;/COL=30,'{3,10}Code:':'A4'",
             "'A:':'A3','B:':'A3','C:':'A3' /EDIT$='_SCRF3$,_SCRF1$'",
             "'Code:':'A10':CODE{}==", "'P:':'P8':P$,'D:':'D8':D$,'L:':'L1':L,'V:':'V3'"]:
    seed(spec + "\n00202Name:\n10208000020A")
PY

# Record files: the inputs the record-file target writes from a file it makes itself.
ORVENDAL_FUZZ_SEEDS="$corpus/record_file" "$build/fuzz/fuzz_record_file"
ORVENDAL_FUZZ_SEEDS="$corpus/csv_import" "$build/fuzz/fuzz_csv_import"

for target in expression procedure dictionary menu language record_file csv_import form \
  print_document; do
  echo "$target: $(find "$corpus/$target" -type f | wc -l) seeds"
done
