"""Checks `cgtool pack-zfa`: PNG files made by Pillow come back pixel for
pixel through `cgtool extract`, by name and by number.

usage: pack_check.py CGTOOL WORKDIR
"""
import os
import subprocess
import sys

from PIL import Image


def main():
    cgtool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    images = {
        "a.png": Image.frombytes("RGBA", (5, 3), bytes((i * 7) % 256 for i in range(5 * 3 * 4))),
        "b.png": Image.frombytes("RGB", (4, 6), bytes((i * 11) % 256 for i in range(4 * 6 * 3))),
    }
    paths = []
    for name, im in images.items():
        p = os.path.join(work, name)
        im.save(p)
        paths.append(p)
    zfa = os.path.join(work, "p.zfa")
    subprocess.run([cgtool, "pack-zfa", zfa] + paths, check=True)
    for key, name in (("a", "a.png"), ("2", "b.png")):
        out = os.path.join(work, "out-" + key + ".png")
        subprocess.run([cgtool, "extract", zfa, key, out], check=True)
        got = Image.open(out).convert("RGBA")
        want = images[name].convert("RGBA")
        if got.size != want.size or got.tobytes() != want.tobytes():
            print("mismatch for", key)
            return 1
    if subprocess.run([cgtool, "pack-zfa", zfa, os.path.join(work, "missing.png")]).returncode == 0:
        print("a missing input was accepted")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
