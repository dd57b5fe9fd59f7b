"""Checks `cgtool decode` on BMP, TGA, PNG, JPEG and ZJP files: the images of
tests/fixtures/std_images.py (Pillow- and djpeg-made references) and ZJP
files assembled here around them. cgtool writes colour as RGBA (alpha 255
without an alpha plane) and a mask as 8-bit grey.

usage: std_check.py CGTOOL SOURCEDIR WORKDIR
"""
import os
import re
import struct
import subprocess
import sys

from PIL import Image


def read_ref(path):
    data = open(path, "rb").read()
    head, body = data.split(b"\n", 1)
    w, h, c = map(int, head.split())
    return w, h, [tuple(body[i:i + c]) for i in range(0, w * h * c, c)]


def zjp_key(source):
    """The one definition of the key, read from the program's header."""
    text = open(os.path.join(source, "include", "zjpkey.h")).read()
    body = re.search(r"kZJPKey\[[^\]]*\]\s*=\s*\{([^}]*)\}", text).group(1)
    key = [int(v, 0) for v in body.replace("\n", " ").split(",") if v.strip()]
    assert len(key) == 16
    return key


def zjp(key, w, h, jpeg, mask):
    out = bytearray(b"ZJP\0" + bytes(32))
    struct.pack_into("<ii", out, 12, w, h)
    for stream, field in ((jpeg, 20), (mask, 28)):
        if stream:
            at = len(out)
            out += bytes(b ^ key[i] if i < 16 else b for i, b in enumerate(stream))
            struct.pack_into("<ii", out, field, at, len(stream))
    return bytes(out)


def decoded(tool, src, png):
    r = subprocess.run([tool, "decode", src, png], capture_output=True, text=True)
    if r.returncode != 0:
        return None, r.stderr.strip()
    return Image.open(png), ""


def main():
    tool, source, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(source, "tests", "fixtures", "std_images.py"), work], check=True)
    failures = 0

    def check(name, src, want_mask, want):
        """want: list of (r, g, b, a) rows-first, or of alpha values for a mask."""
        nonlocal failures
        img, err = decoded(tool, src, os.path.join(work, name + ".out.png"))
        if img is None:
            print("%s: not decoded: %s" % (name, err))
            failures += 1
            return
        if want_mask:
            ok = img.mode == "L" and list(img.getdata()) == want
        else:
            ok = img.mode == "RGBA" and list(img.getdata()) == want
        if not ok:
            print("%s: pixels differ (mode %s)" % (name, img.mode))
            failures += 1

    # name, mask?, how the reference maps (c: colour, a: colour and alpha, m: mask, f: colour flipped)
    cases = [
        ("bmp8_p.bmp", "m"), ("bmp8_l.bmp", "m"), ("bmp24.bmp", "c"), ("bmp24_w1.bmp", "c"), ("bmp32.bmp", "c"),
        ("tga24.tga", "c"), ("tga32.tga", "a"), ("tga24_rle.tga", "c"), ("tga32_rle.tga", "a"),
        ("tga24_topleft.tga", "f"),
        ("png_l.png", "m"), ("png_p.png", "m"), ("png_rgb.png", "c"), ("png_rgba.png", "a"),
        ("png_rgb16.png", "c"), ("png_rgb_interlaced.png", "c"), ("png_rgba_interlaced.png", "a"),
        ("png_l_interlaced.png", "m"),
        ("jpg_420.jpg", "c"), ("jpg_422.jpg", "c"), ("jpg_444.jpg", "c"), ("jpg_progressive.jpg", "c"),
        ("jpg_grey.jpg", "c"),
    ]
    for name, how in cases:
        w, h, px = read_ref(os.path.join(work, name + ".ref"))
        if how == "f":
            px = [px[(h - 1 - i // w) * w + i % w] for i in range(w * h)]
        if how == "m":
            want = [p[0] for p in px]
        elif how == "a":
            want = [tuple(p) for p in px]
        else:
            want = [(p[0], p[0], p[0], 255) if len(p) == 1 else tuple(p[:3]) + (255,) for p in px]
        check(name, os.path.join(work, name), how == "m", want)

    # Files the readers refuse, and cut files: a clean failure, never a crash.
    refused = ["png_rgba16.png", "png_l16.png", "png_la.png", "png_p4.png", "jpg_cmyk.jpg"]
    for name in ["bmp24.bmp", "png_rgba.png", "jpg_progressive.jpg"]:
        data = open(os.path.join(work, name), "rb").read()
        cut = name + ".cut"
        open(os.path.join(work, cut), "wb").write(data[:len(data) * 2 // 3])
        refused.append(cut)
    # ZJP around the 17 x 9 JPEG, with the grey BMP as mask where it fits.
    key = zjp_key(source)
    jpeg = open(os.path.join(work, "jpg_420.jpg"), "rb").read()
    w, h, colour = read_ref(os.path.join(work, "jpg_420.jpg.ref"))
    mask_img = Image.frombytes("L", (w, h), bytes((x * 5 + y * 29) & 255 for y in range(h) for x in range(w)))
    mask_path = os.path.join(work, "mask.bmp")
    mask_img.save(mask_path)
    mask = open(mask_path, "rb").read()
    alpha = list(mask_img.getdata())
    zjps = [
        ("colour_mask.zjp", zjp(key, w, h, jpeg, mask), False,
         [tuple(c) + (a,) for c, a in zip(colour, alpha)]),
        ("colour.zjp", zjp(key, w, h, jpeg, b""), False, [tuple(c) + (255,) for c in colour]),
        ("mask.zjp", zjp(key, w, h, b"", mask), True, alpha),
    ]
    for name, data, is_mask, want in zjps:
        open(os.path.join(work, name), "wb").write(data)
        check(name, os.path.join(work, name), is_mask, want)
    open(os.path.join(work, "wrong_size.zjp"), "wb").write(zjp(key, w + 1, h, jpeg, b""))
    open(os.path.join(work, "cut.zjp"), "wb").write(zjp(key, w, h, jpeg, mask)[:-10])
    refused += ["wrong_size.zjp", "cut.zjp"]
    for name in refused:
        r = subprocess.run([tool, "decode", os.path.join(work, name), os.path.join(work, name + ".out.png")],
                           capture_output=True, text=True)
        if r.returncode != 1 or "not decoded" not in r.stderr:
            print("%s: expected a clean refusal, got %d: %s" % (name, r.returncode, r.stderr.strip()))
            failures += 1

    print("std_check: %d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
