#!/usr/bin/env python3
"""The picture of the sample game beside its developer tools, read by Pillow.
"tiles" (headless): the windows' pictures side by side on a grey ground, each
column band a window; at least six (the game and five tool windows, the
parts debugger's when built). "screen" (X): the screenshot with the windows
tiled as the run placed them: the game at the top left and a tool window in
each other place, none of them a single colour.

Usage: check_tools_png.py PNG tiles|screen"""
import sys

from PIL import Image


def varied(img, box):
    region = img.crop(box)
    colours = region.getcolors(1 << 16)
    return colours is None or len(colours) > 2


def main():
    img = Image.open(sys.argv[1]).convert("RGB")
    mode = sys.argv[2]
    w, h = img.size
    failures = []
    if mode == "tiles":
        # Separators: columns entirely of the ground colour between the windows.
        ground = (0x40, 0x40, 0x40)
        px = img.load()
        bands, inside = 0, False
        for x in range(w):
            empty = all(px[x, y] == ground for y in range(0, h, 3))
            if not empty and not inside:
                bands += 1
            inside = not empty
        if bands < 6:
            failures.append("%d windows in the picture" % bands)
    else:
        # The places sample_debug_run gives them (screen pixels, inside each window).
        places = {"game": (10, 30, 300, 240), "debugger": (360, 40, 1080, 540), "watch": (1130, 40, 1610, 360),
                  "log viewer": (0, 570, 500, 700), "sprite viewer": (560, 620, 1080, 940)}
        for name, box in places.items():
            if not varied(img, box):
                failures.append("nothing drawn where the %s is" % name)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
