"""Checks cgtool against a QNT writer and reader written here from the format
alone: Python's zlib for the planes, Pillow for the PNG side.

usage: qnt_check.py CGTOOL WORKDIR
"""
import os
import random
import struct
import subprocess
import sys
import zlib

from PIL import Image


def padded(n):
    return (n + 1) & ~1


def residuals(value, w, h):
    """Prediction minus value over the padded grid; padding stays 0."""
    w2, h2 = padded(w), padded(h)
    r = [[0] * w2 for _ in range(h2)]
    for y in range(h):
        for x in range(w):
            v = value(x, y)
            if x == 0 and y == 0:
                res = v
            elif y == 0:
                res = value(x - 1, 0) - v
            elif x == 0:
                res = value(0, y - 1) - v
            else:
                res = ((value(x, y - 1) + value(x - 1, y)) >> 1) - v
            r[y][x] = res & 0xFF
    return r


def write_qnt(px, w, h, color, alpha, version=2, ox=0, oy=0):
    """px[y][x] = (r, g, b, a)."""
    cdata = b""
    if color:
        planes = bytearray()
        for ch in (2, 1, 0):  # blue, green, red planes
            r = residuals(lambda x, y: px[y][x][ch], w, h)
            for y in range(0, padded(h), 2):
                for x in range(0, padded(w), 2):
                    planes += bytes((r[y][x], r[y + 1][x], r[y][x + 1], r[y + 1][x + 1]))
        cdata = zlib.compress(bytes(planes), 9)
    adata = b""
    if alpha:
        r = residuals(lambda x, y: px[y][x][3], w, h)
        adata = zlib.compress(bytes(b for row in r for b in row), 9)
    fields = struct.pack("<8i", ox, oy, w, h, 24, 1, len(cdata), len(adata))
    if version == 0:
        head = b"QNT\0" + struct.pack("<i", 0) + fields + bytes(8)
        assert len(head) == 48
    else:
        head = b"QNT\0" + struct.pack("<ii", version, 68) + fields + bytes(24)
    return head + cdata + adata


def unpredict(grid, w2, h2):
    for y in range(h2):
        for x in range(w2):
            s = grid[y][x]
            if y == 0:
                grid[y][x] = s if x == 0 else (grid[y][x - 1] - s) & 0xFF
            elif x == 0:
                grid[y][x] = (grid[y - 1][x] - s) & 0xFF
            else:
                grid[y][x] = (((grid[y - 1][x] + grid[y][x - 1]) >> 1) - s) & 0xFF


def read_qnt(data):
    """(w, h, px or None, alpha or None) of a version 1 or 2 file."""
    assert data[:4] == b"QNT\0"
    version, hsize = struct.unpack_from("<ii", data, 4)
    assert version in (1, 2)
    ox, oy, w, h, depth, _, csize, asize = struct.unpack_from("<8i", data, 12)
    w2, h2 = padded(w), padded(h)
    color = alpha = None
    if csize > 0:
        raw = zlib.decompress(data[hsize:hsize + csize])
        assert len(raw) == w2 * h2 * 3
        color = []
        for c in range(3):
            g = [[0] * w2 for _ in range(h2)]
            i = c * w2 * h2
            for y in range(0, h2, 2):
                for x in range(0, w2, 2):
                    g[y][x], g[y + 1][x], g[y][x + 1], g[y + 1][x + 1] = raw[i:i + 4]
                    i += 4
            unpredict(g, w2, h2)
            color.append(g)  # blue, green, red
    if asize > 0:
        raw = zlib.decompress(data[hsize + csize:hsize + csize + asize])
        assert len(raw) == w2 * h2
        g = [list(raw[y * w2:(y + 1) * w2]) for y in range(h2)]
        unpredict(g, w2, h2)
        alpha = g
    return w, h, color, alpha


def run(*args):
    subprocess.run(args, check=True)


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    rnd = random.Random(20261231)
    failures = 0
    cases = [(1, 1, True, True, 2), (5, 3, True, False, 2), (8, 8, True, True, 0),
             (31, 17, True, True, 1), (7, 9, False, True, 2), (64, 2, True, True, 2)]
    for n, (w, h, color, alpha, version) in enumerate(cases):
        px = [[tuple(rnd.randrange(256) for _ in range(4)) for _ in range(w)] for _ in range(h)]
        if n == 5:  # smooth rows as well as noise
            px = [[((x * 3) & 255, (y * 50) & 255, (x ^ y) & 255, (x * 4) & 255) for x in range(w)] for y in range(h)]
        qnt = os.path.join(work, "py%d.qnt" % n)
        png = os.path.join(work, "py%d.png" % n)
        with open(qnt, "wb") as f:
            f.write(write_qnt(px, w, h, color, alpha, version, ox=n, oy=-n))
        run(tool, "decode", qnt, png)
        img = Image.open(png)
        if color:
            img = img.convert("RGBA")
            got = [[img.getpixel((x, y)) for x in range(w)] for y in range(h)]
            want = [[p if alpha else p[:3] + (255,) for p in row] for row in px]
        else:
            assert img.mode == "L", img.mode
            got = [[img.getpixel((x, y)) for x in range(w)] for y in range(h)]
            want = [[p[3] for p in row] for row in px]
        if got != want:
            print("decode mismatch in case", n, (w, h, color, alpha, version))
            failures += 1
        info = subprocess.run([tool, "info", qnt], check=True, capture_output=True, text=True).stdout
        if "format: QNT" not in info or "size: %d x %d" % (w, h) not in info or "offset: %d, %d" % (n, -n) not in info:
            print("info mismatch in case", n, info)
            failures += 1

    # The other way: Pillow writes the PNG, cgtool encodes, this reader checks.
    for n, (mode, w, h) in enumerate([("RGBA", 13, 7), ("RGB", 6, 5), ("RGBA", 1, 1)]):
        src = Image.new(mode, (w, h))
        values = [tuple(rnd.randrange(256) for _ in mode) for _ in range(w * h)]
        src.putdata(values)
        png = os.path.join(work, "pil%d.png" % n)
        qnt = os.path.join(work, "pil%d.qnt" % n)
        src.save(png)
        run(tool, "encode-qnt", png, qnt)
        with open(qnt, "rb") as f:
            w2, h2, color, alpha = read_qnt(f.read())
        ok = (w2, h2) == (w, h) and color is not None and (alpha is not None) == (mode == "RGBA")
        for i, v in enumerate(values):
            x, y = i % w, i // w
            if not ok:
                break
            if (color[2][y][x], color[1][y][x], color[0][y][x]) != v[:3]:
                ok = False
            if mode == "RGBA" and alpha[y][x] != v[3]:
                ok = False
        if not ok:
            print("encode mismatch in case", n, mode, w, h)
            failures += 1

    print("qnt_check: %d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
