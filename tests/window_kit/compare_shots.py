"""Each window's client area in the X screenshot against the picture the same
demo drew headless: every pixel must be equal."""
import sys

from PIL import Image


def main():
    shown, headless = sys.argv[1], sys.argv[2]
    screen = Image.open(shown + "/screen.png").convert("RGB")
    failed = False
    for line in open(shown + "/places.txt"):
        name, x, y, w, h = line.split()
        x, y, w, h = int(x), int(y), int(w), int(h)
        ref = Image.open(headless + "/" + name + ".png").convert("RGB")
        if ref.size != (w, h):
            print(name, "sizes differ:", ref.size, (w, h))
            failed = True
            continue
        if x < 0 or y < 0 or x + w > screen.size[0] or y + h > screen.size[1]:
            print(name, "lies off the screen at", (x, y))
            failed = True
            continue
        crop = screen.crop((x, y, x + w, y + h))
        a, b = crop.load(), ref.load()
        bad = [(i, j) for j in range(h) for i in range(w) if a[i, j] != b[i, j]]
        print(name, "at", (x, y), "size", (w, h), "differing pixels", len(bad))
        if bad:
            print("  first at", bad[0], a[bad[0]], "headless", b[bad[0]])
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
