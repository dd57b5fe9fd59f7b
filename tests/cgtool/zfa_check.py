"""Checks cgtool's archive commands against a ZFA writer written here from
the format alone (struct, Python's zlib), with a QNT entry made by the
independent writer of qnt_check.py and read back through Pillow.

usage: zfa_check.py CGTOOL WORKDIR
"""
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qnt_check import write_qnt  # noqa: E402


def write_zfa(entries, base_gap=100, rebuilt=1):
    """entries: (name bytes, number, data bytes, padding). Offsets relative to a data base past the table."""
    table = b""
    offsets, at = [], 0
    for _, _, data, _ in entries:
        offsets.append(at)
        at += len(data)
    for (name, number, data, pad), off in zip(entries, offsets):
        field = name + b"\0" * pad
        table += struct.pack("<II", len(name), len(field)) + field
        table += struct.pack("<iIIII", number, 0, 0, off, len(data))
    packed = zlib.compress(table, 9)
    base = 44 + len(packed) + base_gap
    head = b"\0" * 8 + b"VelqArch" + struct.pack("<III", 1, rebuilt, base)
    block = struct.pack("<IIII", 0, 16 + len(packed), len(table), len(entries))
    body = head + block + packed
    body += b"\xAA" * (base - len(body))
    for _, _, data, _ in entries:
        body += data
    return body


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failures = 0
    px = [[((x * 40) & 255, (y * 60) & 255, (x * y * 9) & 255, 255 - x * 10) for x in range(6)] for y in range(5)]
    qnt = write_qnt(px, 6, 5, True, True)
    entries = [
        (b"BG\\Title01.qnt", 12, qnt, 3),
        ("ev/\u8868\u753b.png".encode("cp932"), 3, b"not an image", 0),
        (b"abc", 0, b"xyz", 1),
    ]
    arc = os.path.join(work, "py.zfa")
    with open(arc, "wb") as f:
        f.write(write_zfa(entries))

    out = subprocess.run([tool, "list", arc], check=True, capture_output=True).stdout.decode("utf-8")
    lines = out.splitlines()
    want_order = [b"abc", b"BG\\Title01.qnt", "ev/\u8868\u753b.png".encode("cp932")]
    if lines[:2] != ["rebuilt: yes", "entries: 3"]:
        print("list header mismatch", lines[:2])
        failures += 1
    got = [l.split("\t") for l in lines[2:]]
    by_name = {e[0]: e for e in entries}
    for row, name in zip(got, want_order):
        e = by_name[name]
        if row[0] != str(e[1]) or row[1] != str(len(e[2])) or row[3] != name.decode("cp932"):
            print("list row mismatch", row, e[:2])
            failures += 1
    # The offsets are absolute: data base plus each entry's place after the entries before it.
    offs = {row[3]: int(row[2]) for row in got}
    start = offs["BG\\Title01.qnt"]
    with open(arc, "rb") as f:
        raw = f.read()
    if raw[start:start + len(qnt)] != qnt:
        print("list offset does not point at the entry")
        failures += 1
    if offs["ev/\u8868\u753b.png"] != start + len(qnt) or offs["abc"] != start + len(qnt) + len(b"not an image"):
        print("list offsets mismatch", offs)
        failures += 1

    # By name (any case, any extension), then by number; Pillow reads the PNG.
    for key in ["bg/title01.png", "12"]:
        png = os.path.join(work, "out.png")
        if os.path.exists(png):
            os.remove(png)
        subprocess.run([tool, "extract", arc, key, png], check=True)
        img = Image.open(png).convert("RGBA")
        got_px = [[img.getpixel((x, y)) for x in range(6)] for y in range(5)]
        if got_px != px:
            print("extract mismatch for", key)
            failures += 1
    for key, why in [("ev/\u8868\u753b", "not an image"), ("missing", "no entry"), ("4", "no entry"), ("0", "number 0 is never indexed")]:
        r = subprocess.run([tool, "extract", arc, key, os.path.join(work, "no.png")], capture_output=True)
        if r.returncode == 0 or os.path.exists(os.path.join(work, "no.png")):
            print("extract of", key, "should fail:", why)
            failures += 1
    r = subprocess.run([tool, "list", os.path.join(work, "missing.zfa")], capture_output=True)
    if r.returncode == 0:
        print("list of a missing archive should fail")
        failures += 1
    print("zfa_check: %d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
