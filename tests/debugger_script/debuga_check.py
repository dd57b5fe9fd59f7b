#!/usr/bin/env python3
"""Reads the debug information vdbasm -g writes with a reader of its own
(Python's zlib and codecs) and checks it against the source and the image:
the header and sizes, one source text equal to the source, a line table with
one entry per source line whose code offsets grow line by line and stay in
the code, function records naming the source's functions, a version 1
symbol block read to its last byte, and the .DebugV group file.

Usage: debuga_check.py VDBASM SOURCE WORKDIR"""
import os
import re
import struct
import subprocess
import sys
import zlib


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def u32(self):
        (v,) = struct.unpack_from("<I", self.data, self.at)
        self.at += 4
        return v

    def text(self):
        end = self.data.index(b"\0", self.at)
        s = self.data[self.at:end]
        self.at = end + 1
        return s

    def raw(self, n):
        s = self.data[self.at:self.at + n]
        if len(s) != n:
            raise ValueError("truncated")
        self.at += n
        return s


def fail(why):
    print("debuga_check: " + why)
    sys.exit(1)


def function(r):
    rec = {"number": r.u32(), "name": r.text(), "hash": r.u32(), "ret": r.u32(), "reserved": r.u32(),
           "retstruct": r.text()}
    rec["vars"] = [(r.u32(), r.u32(), r.text(), r.text()) for _ in range(r.u32())]
    rec["path"], rec["line"] = r.text(), r.u32()
    return rec


def main():
    vdbasm, source, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    image = os.path.join(work, "code.vdb")
    subprocess.run([vdbasm, source, "-o", image, "-g"], check=True)
    text = open(source, "rb").read()
    img = open(image, "rb").read()
    payload = zlib.decompress(img[16:])
    key_at = payload.find(b"KEYC")
    key = struct.unpack_from("<I", payload, key_at + 4)[0] if key_at >= 0 else 0
    code_at = payload.rfind(b"CODE")
    code_size = struct.unpack_from("<I", payload, code_at + 4)[0]

    a = open(os.path.join(work, "code.DebugA"), "rb").read()
    if a[0:4] != b"VDBG" or struct.unpack_from("<I", a, 4)[0] != 3 or a[8:12] != b"KEYC":
        fail("header")
    if struct.unpack_from("<I", a, 12)[0] != key:
        fail("the key is not the image's")
    packed, unpacked = struct.unpack_from("<Ii", a, 16)
    if packed != len(a) - 24:
        fail("packed size")
    body = zlib.decompress(a[24:])
    if len(body) != unpacked:
        fail("unpacked size")
    r = Reader(body)
    tables = [[r.u32() for _ in range(r.u32())] for _ in range(r.u32())]
    files = []
    for _ in range(r.u32()):
        name = r.text()
        files.append((name, r.raw(r.u32())))
    if len(tables) != 1 or len(files) != 1:
        fail("one line table and one source expected")
    name, stored = files[0]
    if name != os.path.basename(source).encode() or stored.decode("cp932") != text.decode("utf-8"):
        fail("the stored source is not the source")
    lines = tables[0]
    if len(lines) != text.count(b"\n") + 1:
        fail("line count %d for %d lines" % (len(lines), text.count(b"\n") + 1))
    with_code = [(i, v) for i, v in enumerate(lines) if v != 0xFFFFFFFF]
    if not with_code or any(b[1] <= a_[1] for a_, b in zip(with_code, with_code[1:])):
        fail("code offsets do not grow line by line")
    if any(v >= code_size for _, v in with_code):
        fail("an offset beyond the code")
    src_lines = text.split(b"\n")
    for i, _ in with_code:
        code_part = src_lines[i].split(b";")[0].split(b"#")[0].strip()
        if not code_part or code_part.endswith(b":"):
            fail("line %d has code but holds none" % (i + 1))
    functions = [function(r) for _ in range(r.u32())]
    classes = []
    for _ in range(r.u32()):
        cname, cpath, cline = r.text(), r.text(), r.u32()
        classes.append((cname, cpath, cline, [function(r) for _ in range(r.u32())]))
    for f in functions + [m for c in classes for m in c[3]]:
        if not f["path"].endswith(b"\\" + name) or not 1 <= f["line"] <= len(lines):
            fail("function record " + f["name"].decode("cp932"))
        if not re.search(rb"(^|\s)" + re.escape(f["name"]) + rb"(\s|$|\{)", stored):
            fail("function %s is not in the source" % f["name"])
    if r.raw(4) != b"VDG2" or r.u32() != 1:
        fail("symbol block")
    globals_ = []
    for _ in range(r.u32()):
        for _ in range(r.u32()):
            kind, oname = r.u32(), r.text()
            first, line, end, _, index, vtype, _ = struct.unpack_from("<iiiIiII", r.raw(28))
            r.text(), r.u32(), r.u32(), r.u32(), r.u32(), r.text()
            if src_lines[line].decode("utf-8").encode("cp932")[first:end] != oname:
                fail("occurrence %s is not at its column" % oname)
            if kind == 0:
                globals_.append(oname)
    if r.at != len(body):
        fail("bytes after the symbol block")

    v = Reader(open(os.path.join(work, "code.DebugV"), "rb").read())
    if v.raw(4) != b"VDG3" or v.u32() != 1:
        fail(".DebugV header")
    names = []
    for _ in range(v.u32()):
        names.append(v.text())
        if not v.text().endswith(b"\\" + name):
            fail(".DebugV path")
        v.raw(16)
    if v.at != len(v.data) or names != globals_:
        fail(".DebugV entries")
    print("debuga_check: %d lines with code, %d functions, %d classes, %d globals" %
          (len(with_code), len(functions), len(classes), len(names)))


if __name__ == "__main__":
    main()
