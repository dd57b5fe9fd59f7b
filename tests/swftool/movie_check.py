"""Checks swftool's movie archive with readers written here: the ZFA archive
(struct, zlib), the ZFF entry's scrambled head (the key read from
include/zff.h), and the SWF movie's tags (the bitmap against Pillow's reading
of the PNG, the sound against the wave module's reading of the WAV, the
frames, the colour effects and the gotoAndPlay jump). Then bad inputs: each
is refused with a message and leaves an archive already there as it was.

usage: movie_check.py SWFTOOL SOURCEDIR WORKDIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import wave
import zlib

from PIL import Image

TOOL, SOURCE, WORK = sys.argv[1:4]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)


def zff_key():
    text = open(os.path.join(SOURCE, "include", "zff.h")).read()
    body = re.search(r"kZFFKey\[kZFFKeySize\]\s*=\s*\{([^}]*)\}", text).group(1)
    return [int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", body)]


def read_zfa(data):
    """(rebuilt, {name: bytes}) from the archive's layout."""
    check(data[8:16] == b"VelqArch", "the archive's magic")
    version, rebuilt, base = struct.unpack_from("<III", data, 16)
    _, block, unpacked, count = struct.unpack_from("<IIII", data, 28)
    table = zlib.decompress(data[44:44 + block - 16])
    check(len(table) == unpacked, "the archive's table inflates to its stated size")
    entries, at = {}, 0
    for _ in range(count):
        length, field = struct.unpack_from("<II", table, at)
        name = table[at + 8:at + 8 + length]
        at += 8 + field
        number, _, _, offset, size = struct.unpack_from("<iIIII", table, at)
        at += 20
        entries[name] = (number, data[base + offset:base + offset + size])
    return rebuilt, entries


class Bits:
    def __init__(self, data, at):
        self.data, self.at, self.bit = data, at, 0

    def ub(self, n):
        v = 0
        for _ in range(n):
            v = v << 1 | (self.data[self.at] >> (7 - self.bit)) & 1
            self.bit += 1
            if self.bit == 8:
                self.bit, self.at = 0, self.at + 1
        return v

    def sb(self, n):
        v = self.ub(n)
        return v - (1 << n) if n and v >> (n - 1) else v

    def align(self):
        if self.bit:
            self.bit, self.at = 0, self.at + 1
        return self.at


def read_swf(movie):
    check(movie[:3] == b"FWS", "the movie is a plain SWF")
    check(struct.unpack_from("<I", movie, 4)[0] == len(movie), "the movie's length field")
    b = Bits(movie, 8)
    n = b.ub(5)
    rect = [b.sb(n) for _ in range(4)]
    at = b.align()
    rate, frames = struct.unpack_from("<HH", movie, at)
    at += 4
    tags = []
    while at < len(movie):
        head, = struct.unpack_from("<H", movie, at)
        at += 2
        code, length = head >> 6, head & 0x3F
        if length == 0x3F:
            length, = struct.unpack_from("<I", movie, at)
            at += 4
        tags.append((code, movie[at:at + length]))
        at += length
    return rect, rate, frames, tags


def cxform(body):
    """The colour transform of a moving PlaceObject2 with a matrix: (multiply, add)."""
    flags = body[0]
    b = Bits(body, 3)
    if b.ub(1):  # scale
        n = b.ub(5)
        b.sb(n), b.sb(n)
    if b.ub(1):  # rotate
        n = b.ub(5)
        b.sb(n), b.sb(n)
    n = b.ub(5)
    tx = b.sb(n)
    b.sb(n)
    b.align()
    check(flags & 0x0D == 0x0D, "a later frame moves the picture with a matrix and a colour transform")
    has_add, has_mul, n = b.ub(1), b.ub(1), None
    n = b.ub(4)
    mul = [b.sb(n) for _ in range(4)] if has_mul else None
    add = [b.sb(n) for _ in range(4)] if has_add else None
    return tx, mul, add


os.makedirs(WORK, exist_ok=True)
png = os.path.join(WORK, "pic.png")
im = Image.new("RGBA", (6, 4), (0, 0, 0, 0))
for x in range(6):
    for y in range(4):
        im.putpixel((x, y), (40 * x, 60 * y, 200, 255 if x < 3 else 128))
im.save(png)
wav = os.path.join(WORK, "snd.wav")
frames = b"".join(struct.pack("<hh", 100 * i, -50 * i) for i in range(300))
with wave.open(wav, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(44100)
    w.writeframes(frames)
out = os.path.join(WORK, "movies.zfa")
r = subprocess.run([TOOL, "movie", out, "m.swf", png, wav], capture_output=True, text=True)
check(r.returncode == 0, "swftool makes the archive (%s)" % r.stderr.strip())
rebuilt, entries = read_zfa(open(out, "rb").read())
check(rebuilt == 1, "the archive is marked rebuilt")
check(list(entries) == [b"m.swf"], "one entry, named as asked (%s)" % list(entries))
number, zff = entries[b"m.swf"]
check(zff[:4] == b"ZFF\0" and struct.unpack_from("<I", zff, 8)[0] == len(zff), "the entry is a ZFF file")
key = zff_key()
movie = bytearray(zff[16:])
for i in range(min(64, len(movie))):
    movie[i] ^= key[i % len(key)]
rect, rate, count, tags = read_swf(bytes(movie))
check(rect == [0, 12 * 20, 0, 4 * 20], "the stage is twice the picture's width (%s)" % rect)
check(rate == 8 << 8 and count == 6, "8 frames a second, 6 frames (%d, %d)" % (rate, count))
codes = [c for c, _ in tags]
check(codes == [36, 2, 14, 26, 1, 15, 26, 1, 26, 1, 26, 1, 26, 1, 12, 1, 0], "the tags in order (%s)" % codes)
if codes[:3] == [36, 2, 14]:
    body = tags[0][1]
    cid, fmt, w, h = struct.unpack_from("<HBHH", body, 0)
    argb = zlib.decompress(body[7:])
    want = b"".join(bytes([a, (r * a + 127) // 255, (g * a + 127) // 255, (bl * a + 127) // 255])
                    for r, g, bl, a in Image.open(png).convert("RGBA").getdata())
    check((cid, fmt, w, h) == (1, 5, 6, 4) and argb == want, "the bitmap is the PNG, premultiplied ARGB")
    body = tags[2][1]
    cid, flags, samples = struct.unpack_from("<HBI", body, 0)
    check(cid == 3 and flags == (3 << 4 | 3 << 2 | 2 | 1) and samples == 300,
          "the sound: uncompressed 44 kHz 16-bit stereo, 300 samples (%d %#x %d)" % (cid, flags, samples))
    check(body[7:] == frames, "the sound's samples are the WAV's")
    check(tags[5][1] == struct.pack("<HB", 3, 0), "the second frame starts the sound")
    moves = [cxform(tags[k][1]) for k in (6, 8, 10, 12)]
    check(moves[0] == (0, [96, 160, 256, 256], None), "the second frame tints the picture blue (%s)" % (moves[0],))
    check(moves[1] == (40, None, [40, 20, 0, 0]), "the third moves it and lightens it (%s)" % (moves[1],))
    check(moves[2] == (80, None, None) and moves[3] == (40, [96, 160, 256, 256], None),
          "the fourth moves it on in its own colours, the fifth tints it again (%s)" % (moves[2:],))
    action = tags[14][1]
    check(b"gotoAndPlay\0" in action and struct.pack("<BHB", 0x96, 5, 7) + struct.pack("<i", 3) in action
          and action.endswith(b"\x3D\x17\x00"), "the sixth frame calls gotoAndPlay(3)")

# Bad input: refused with a message; the archive already there stays as it was.
before = open(out, "rb").read()
text = os.path.join(WORK, "text.png")
open(text, "w").write("not a picture")
wav8 = os.path.join(WORK, "snd8.wav")
with wave.open(wav8, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(1)
    w.setframerate(44100)
    w.writeframes(b"\x80" * 100)
short = os.path.join(WORK, "short.wav")
open(short, "wb").write(open(wav, "rb").read()[:60])
for args, what in (([png, os.path.join(WORK, "none.wav")], "a missing sound"),
                   ([os.path.join(WORK, "none.png"), wav], "a missing picture"),
                   ([text, wav], "a picture that is no PNG"),
                   ([png, wav8], "an 8-bit sound"),
                   ([png, short], "a sound cut short")):
    r = subprocess.run([TOOL, "movie", out, "m.swf"] + args, capture_output=True, text=True)
    check(r.returncode == 1 and "swftool:" in r.stderr, "%s is refused with a message (%d, %s)"
          % (what, r.returncode, r.stderr.strip()))
check(open(out, "rb").read() == before, "the refused runs left the archive as it was")
check(not [f for f in os.listdir(WORK) if f.endswith(".tmp")], "no temporary file left")
r = subprocess.run([TOOL, "movie", out], capture_output=True, text=True)
check(r.returncode == 2 and "usage" in r.stderr, "too few arguments show the usage")
shutil.rmtree(WORK, ignore_errors=True)
sys.exit(1 if failures else 0)
