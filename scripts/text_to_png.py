#!/usr/bin/env python3
"""Draws a text screen (a terminal's capture, 80 x 24 cells) as a PNG picture: the text is set
in a one-page PDF in Courier, which pdftoppm (poppler-utils) renders.

    text_to_png.py SCREEN.txt PICTURE.png
"""
import subprocess
import sys
import tempfile
from pathlib import Path

SIZE, LEADING, MARGIN = 10, 12, 8


def plain(line):
    """Box-drawing characters as ASCII: Courier has none of them."""
    out = []
    for c in line:
        code = ord(c)
        if 0x2500 <= code <= 0x257F:
            horizontal = c in "─━┄┅┈┉╌╍═"
            vertical = c in "│┃┆┇┊┋╎╏║"
            out.append("-" if horizontal else "|" if vertical else "+")
        elif 0x2580 <= code <= 0x259F:
            out.append("#")
        else:
            out.append(c)
    return "".join(out)


def pdf(lines):
    width = max(80, max((len(line) for line in lines), default=0)) * SIZE * 0.6 + 2 * MARGIN
    height = len(lines) * LEADING + 2 * MARGIN
    text = [f"BT /F1 {SIZE} Tf {LEADING} TL {MARGIN} {height - MARGIN - SIZE} Td"]
    for line in lines:
        escaped = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        text.append(f"({escaped}) Tj T*")
    text.append("ET")
    stream = "\n".join(text).encode("latin-1", "replace")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {width:.0f} {height:.0f}] "
        f"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>".encode(),
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1,
                                                                          xref)
    return bytes(out)


def main(argv):
    lines = [plain(line) for line in
             Path(argv[1]).read_text(encoding="utf-8", errors="replace").splitlines()]
    target = Path(argv[2])
    with tempfile.TemporaryDirectory() as folder:
        document = Path(folder) / "screen.pdf"
        document.write_bytes(pdf(lines))
        subprocess.run(["pdftoppm", "-png", "-r", "110", "-singlefile", str(document),
                        str(target.with_suffix(""))], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
