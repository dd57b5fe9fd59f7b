"""Composes the parts screen of parts_screen_run_test.cpp from its CGs and
compares it with a frame.

usage: screen_model.py FRAME CGDIR buttons=XYZ numeral=N comma=0|1 gauge=R movie=1|2

The picture is made by the layout rules alone, with Pillow: black, the three
buttons at their places showing the CG of their state (n normal, c on cursor,
p pressed), the numeral's glyph CGs "num0".."num11" left to right with one
pixel between them (a minus first, a comma every three digits from the right
when asked), the gauge CG cut to trunc(80 * R / 100) columns, and the movie's
16 x 16 checker at its place, moved by (24, 4) in its second frame. Every
pixel is drawn as the software renderer blends an alpha map (d + ((a * (s - d))
>> 8), so opaque 200 over black is 199) and must equal the frame's, except in
the text's box, where the text must be grey ink (red = green = blue) reaching
white but for that step, on nothing else.
"""
import sys

from PIL import Image

VIEW = (240, 120)
BUTTONS = [(8, 8), (8, 32), (8, 56)]
NUMERAL = (112, 11)
GAUGE = (70, 36)
TEXT_BOX = (70, 8, 104, 26)  # left, top, right, bottom (exclusive)
MOVIE = (70, 56)
CHECKER = ((240, 200, 40), (30, 90, 200))  # red, green, blue


def blend(d, s, a):
    """The software renderer's alpha map: d + ((a * (s - d)) >> 8) per colour,
    an arithmetic shift, so that alpha 255 over black gives s - 1 for s > 0."""
    return tuple(dc + ((a * (sc - dc)) >> 8) for dc, sc in zip(d, s))


def paste(canvas, img, x, y):
    img = img.convert("RGBA")
    for v in range(img.height):
        for u in range(img.width):
            r, g, b, a = img.getpixel((u, v))
            if 0 <= x + u < VIEW[0] and 0 <= y + v < VIEW[1]:
                canvas.putpixel((x + u, y + v), blend(canvas.getpixel((x + u, y + v)), (r, g, b), a))


def glyphs(n, comma):
    digits = str(abs(n))
    out = []
    for k, d in enumerate(digits):
        out.append(int(d))
        left = len(digits) - 1 - k
        if comma and left and left % 3 == 0:
            out.append(11)
    return ([10] if n < 0 else []) + out


def compose(cgdir, state):
    cg = lambda name: Image.open("%s/%s.png" % (cgdir, name))
    canvas = Image.new("RGB", VIEW, (0, 0, 0))
    names = {"n": "btn_n", "c": "btn_c", "p": "btn_p"}
    for (x, y), s in zip(BUTTONS, state["buttons"]):
        paste(canvas, cg(names[s]), x, y)
    x = NUMERAL[0]
    for g in glyphs(int(state["numeral"]), state["comma"] == "1"):
        img = cg("num%d" % g)
        paste(canvas, img, x, NUMERAL[1])
        x += img.width + 1
    bar = cg("gauge")
    rate = float(state["gauge"])
    shown = bar.width if rate == 100 else int(bar.width * rate / 100)
    if shown:
        paste(canvas, bar.crop((0, 0, shown, bar.height)), *GAUGE)
    mx, my = MOVIE
    if state["movie"] == "2":
        mx, my = mx + 24, my + 4
    for v in range(16):
        for u in range(16):
            canvas.putpixel((mx + u, my + v), blend((0, 0, 0), CHECKER[(u // 4 + v // 4) % 2], 255))
    return canvas


def main():
    frame = Image.open(sys.argv[1]).convert("RGB")
    state = dict(a.split("=", 1) for a in sys.argv[3:])
    want = compose(sys.argv[2], state)
    if frame.size != want.size:
        print("size", frame.size, "against", want.size)
        return 1
    left, top, right, bottom = TEXT_BOX
    bad, ink, white = [], 0, False
    for y in range(VIEW[1]):
        for x in range(VIEW[0]):
            got = frame.getpixel((x, y))
            if left <= x < right and top <= y < bottom:
                if want.getpixel((x, y)) != (0, 0, 0) or len(set(got)) != 1:
                    bad.append((x, y, got, "text box"))
                ink += got != (0, 0, 0)
                white |= got[0] >= 250
            elif got != want.getpixel((x, y)):
                bad.append((x, y, got, want.getpixel((x, y))))
    for b in bad[:20]:
        print("pixel", b)
    if bad:
        print(len(bad), "pixels differ from the model")
    if ink < 40 or not white:
        print("the text shows no ink (%d pixels)" % ink)
        return 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
