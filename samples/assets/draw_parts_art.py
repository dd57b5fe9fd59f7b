"""Draws the sample's pictures for its screen of GUI parts (run by hand; the
PNGs it writes are kept beside it and packed at build time):
  button_normal/_hover/_pressed.png  224 x 24, a menu button in its three states
  log_normal/_hover/_pressed.png     152 x 24, the shorter button of the log window's
                   item (clear of the stars' panel beside it), in the same three states
  pointer.png      8 x 12, the mark a button shows beside itself while the mouse is on it
  digits.png       96 x 12, the numeral's twelve glyphs (0 to 9, minus, comma), 8 each
  gauge.png        56 x 6, the gauge's full picture
  moon.png         24 x 24, the bitmap of the Flash movie
No colour here is a warm one (red and green high, blue low): the desktop test
counts such pixels as the stars drawn into the panel."""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def button(fill, edge, name, width=224):
    im = Image.new("RGBA", (width, 24), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rectangle((0, 0, width - 1, 23), fill=fill, outline=edge)
    d.line((1, 22, width - 2, 22), fill=edge)
    im.save(os.path.join(HERE, name))


STATES = [((20, 36, 72, 150), (110, 140, 210, 255), "normal"),
          ((40, 90, 160, 190), (190, 220, 255, 255), "hover"),
          ((10, 20, 48, 220), (250, 250, 255, 255), "pressed")]
for fill, edge, state in STATES:
    button(fill, edge, "button_%s.png" % state)
    button(fill, edge, "log_%s.png" % state, 152)

im = Image.new("RGBA", (8, 12), (0, 0, 0, 0))
ImageDraw.Draw(im).polygon([(0, 0), (7, 6), (0, 11)], fill=(160, 220, 255, 255))
im.save(os.path.join(HERE, "pointer.png"))

# Seven-segment glyphs: a b c d e f g as top, upper right, lower right,
# bottom, lower left, upper left, middle.
SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]
im = Image.new("RGBA", (96, 12), (0, 0, 0, 0))
d = ImageDraw.Draw(im)
ink = (220, 240, 255, 255)
for n, segs in enumerate(SEGMENTS + ["g", ","]):
    x = n * 8
    boxes = {"a": (x + 1, 0, x + 6, 1), "b": (x + 5, 1, x + 6, 5), "c": (x + 5, 6, x + 6, 10),
             "d": (x + 1, 10, x + 6, 11), "e": (x + 1, 6, x + 2, 10), "f": (x + 1, 1, x + 2, 5),
             "g": (x + 1, 5, x + 6, 6)}
    if segs == ",":
        d.rectangle((x + 3, 9, x + 4, 11), fill=ink)
        continue
    for s in segs:
        d.rectangle(boxes[s], fill=ink)
im.save(os.path.join(HERE, "digits.png"))

im = Image.new("RGB", (56, 6))
for x in range(56):
    for y in range(6):
        im.putpixel((x, y), (40 + x * 2, 120 + x * 2, 255) if 0 < y < 5 else (230, 240, 255))
im.save(os.path.join(HERE, "gauge.png"))

im = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
d = ImageDraw.Draw(im)
d.ellipse((1, 1, 22, 22), fill=(210, 225, 255, 255))
d.ellipse((8, 3, 26, 19), fill=(0, 0, 0, 0))
im.save(os.path.join(HERE, "moon.png"))
