"""The frame's client area in the X screenshot against the picture the same
walk drew headless: every pixel equal, and the breakpoint line's colour on
the screen."""
import sys

from PIL import Image

EXEC_LINE = (128, 128, 255)  # the execution line, standing on the breakpoint


def main():
    shown, headless = sys.argv[1], sys.argv[2]
    screen = Image.open(shown + "/screen.png").convert("RGB")
    name, x, y, w, h = open(shown + "/places.txt").read().split()
    x, y, w, h = int(x), int(y), int(w), int(h)
    ref = Image.open(headless + "/frame.png").convert("RGB")
    if ref.size != (w, h):
        print("sizes differ:", ref.size, (w, h))
        return 1
    crop = screen.crop((x, y, x + w, y + h))
    a, b = crop.load(), ref.load()
    bad = [(i, j) for j in range(h) for i in range(w) if a[i, j] != b[i, j]]
    print(name, "at", (x, y), "size", (w, h), "differing pixels", len(bad))
    if bad:
        print("  first at", bad[0], a[bad[0]], "headless", b[bad[0]])
        return 1
    if not any(a[i, j] == EXEC_LINE for j in range(h) for i in range(w)):
        print("no execution line on the screen")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
