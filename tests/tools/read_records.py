#!/usr/bin/env python3
"""Reads a data file and its index as they lie on disk, without the engine.

    read_records.py DATA WIDTHS [--index INDEX --keys KEYS]

DATA is a file of fixed-length records, each the concatenation of its fields' texts; a record
whose first byte is ESC is deleted. WIDTHS lists the field widths ("6,20,12"). Each live record
is printed as one line: its record number, then its fields without surrounding blanks, all
separated by "|".

With --index, the index file is checked: a count of free and of live record numbers, the free
numbers, then for each key the live record numbers in ascending order of that key. KEYS lists the
keys, each a "+"-joined list of 1-based "offset:length" parts ("1:6,7:6+1:6"). The seal after
the key arrays, when there is one, is checked too: its CRC, and when it says clean, the data
file's size and each key's values it holds. Any disagreement with the data file is printed to
standard error and the exit status is 1.
"""
import struct
import sys
import zlib


def parse_args(argv):
    if len(argv) not in (3, 7) or (len(argv) == 7 and (argv[3], argv[5]) != ("--index", "--keys")):
        sys.exit(__doc__)
    widths = [int(w) for w in argv[2].split(",")]
    index = keys = None
    if len(argv) == 7:
        index = argv[4]
        keys = [[tuple(int(n) for n in part.split(":")) for part in key.split("+")]
                for key in argv[6].split(",")]
    return argv[1], widths, index, keys


def check_index(path, records, live, keys):
    faults = []
    with open(path, "rb") as f:
        raw = f.read()
    if len(raw) < 8:
        return [] if not live else [f"{path}: empty index for {len(live)} live records"]
    free, count = struct.unpack_from("<II", raw, 0)
    needed = 8 + 4 * free + 4 * count * len(keys)
    if len(raw) < needed:
        return [f"{path}: {len(raw)} bytes, {needed} needed"]
    if count != len(live):
        faults.append(f"{path}: {count} live records counted, {len(live)} in the data file")
    free_numbers = struct.unpack_from(f"<{free}I", raw, 8)
    if set(free_numbers) & set(live):
        faults.append(f"{path}: a live record is on the free list")
    at = 8 + 4 * free
    for k, key in enumerate(keys, start=1):
        numbers = list(struct.unpack_from(f"<{count}I", raw, at))
        at += 4 * count
        if sorted(numbers) != sorted(live):
            faults.append(f"{path}: key {k} does not hold each live record once")
            continue
        values = [b"".join(records[n][o - 1:o - 1 + w] for o, w in key) for n in numbers]
        if values != sorted(values):
            faults.append(f"{path}: key {k} is out of order")
    if not faults:
        faults += check_seal(path, raw, at, free, count, records, keys)
    return faults


def check_seal(path, raw, at, free, count, records, keys):
    """The seal after the key arrays, when there is one: its CRC, and when it says clean, that it
    names the data file's size and holds each key's values as the records have them."""
    if len(raw) < at + 48 or raw[at:at + 4] != b"OIXS":
        return []
    clean = struct.unpack_from("<I", raw, at + 8)[0] == 1
    data_size, record_length, key_count = struct.unpack_from("<Q8xII", raw, at + 24)
    (crc,) = struct.unpack_from("<I", raw, len(raw) - 4)
    if zlib.crc32(raw[at + 24:len(raw) - 4], zlib.crc32(raw[:at])) != crc:
        return [f"{path}: the seal's CRC does not match"]
    if not clean or key_count != len(keys):
        return []
    faults = []
    if data_size != len(records) * record_length:
        faults.append(f"{path}: a clean seal names {data_size} data bytes, the file has "
                      f"{len(records) * record_length}")
    pos = at + 48
    numbers_at = 8 + 4 * free
    for k in range(key_count):
        length, kept, segments = struct.unpack_from("<HHH2x", raw, pos)
        pos += 8 + 4 * segments
        (blocks,) = struct.unpack_from("<I", raw, pos)
        sizes = struct.unpack_from(f"<{blocks}I", raw, pos + 4)
        pos += 4 + 4 * blocks
        numbers = struct.unpack_from(f"<{count}I", raw, numbers_at + 4 * count * k)
        values = [b"".join(records[n][o - 1:o - 1 + w] for o, w in keys[k]) for n in numbers]
        if kept:
            stored = [raw[pos + i * length:pos + (i + 1) * length] for i in range(count)]
            pos += count * length
        else:
            ends = [sum(sizes[:b + 1]) - 1 for b in range(blocks)]
            stored = [raw[pos + b * length:pos + (b + 1) * length] for b in range(blocks)]
            values = [values[e] for e in ends]
            pos += blocks * length
        if sum(sizes) != count or stored != [v.ljust(length, b"\0") for v in values]:
            faults.append(f"{path}: the clean seal's values of key {k + 1} are not the records'")
    return faults


def main(argv):
    data, widths, index, keys = parse_args(argv)
    length = sum(widths)
    with open(data, "rb") as f:
        raw = f.read()
    if len(raw) % length:
        print(f"{data}: {len(raw)} bytes is no whole number of {length}-byte records",
              file=sys.stderr)
        return 1
    records = [raw[n:n + length] for n in range(0, len(raw), length)]
    live = [n for n, r in enumerate(records) if r[:1] != b"\x1b"]
    for n in live:
        fields, at = [], 0
        for w in widths:
            fields.append(records[n][at:at + w].decode("cp1252").strip())
            at += w
        print("|".join([str(n)] + fields))
    faults = check_index(index, records, live, keys) if index else []
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
