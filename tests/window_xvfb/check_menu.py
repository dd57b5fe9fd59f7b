# Checks a screenshot of the X screen taken by menu_child:
#   menu: the view with the menu bar above it and the first menu open over its
#         top left corner (light back, the first item highlighted, dark text),
#         the rest of the view untouched;
#   fullscreen, maximised: the whole screen: the view scaled to fit between
#               black bars, no menu bar.
import sys
from PIL import Image

mode, path = sys.argv[1], sys.argv[2]
im = Image.open(path).convert("RGB")
W, H = im.size
px = im.load()

def expect(x, y):
    return (x & 255, y & 255, 16 + ((x >> 8) + 4 * (y >> 8)) * 20)

# View pixel (300, 300) is the only one of its colour: it gives the origin
# (full screen shows the view scaled, so there it is not looked for).
origin = None if mode == "menu" else (0, 0)
for y in range(H if origin is None else 0):
    for x in range(W - 1):
        if px[x, y] == expect(300, 300) and px[x + 1, y] == expect(301, 300):
            origin = (x - 300, y - 300)
            break
    if origin:
        break
if not origin:
    print("view not found")
    sys.exit(1)
ox, oy = origin
print("origin", ox, oy)
HIGHLIGHT = (0x34, 0x78, 0xC6)
BACK = (245, 245, 245)
def dark(c):
    return max(c) < 100
def count(x0, y0, x1, y1, pred):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if pred(px[x, y]))

ok = True
if mode == "menu":
    # Outside the open menu (right of x 250 and below y 200) the view is intact.
    bad = sum(1 for y in range(600) for x in range(250, 800) if px[ox + x, oy + y] != expect(x, y))
    bad += sum(1 for y in range(200, 600) for x in range(0, 250) if px[ox + x, oy + y] != expect(x, y))
    bar_hi = count(ox, oy - 20, ox + 120, oy, lambda c: c == HIGHLIGHT)
    bar_dark = count(ox + 80, oy - 20, ox + 200, oy, dark)  # the second entry's text
    menu_back = count(ox, oy, ox + 200, oy + 100, lambda c: c == BACK)
    menu_hi = count(ox, oy, ox + 200, oy + 25, lambda c: c == HIGHLIGHT)
    menu_text = count(ox, oy + 25, ox + 200, oy + 100, dark)
    print("view bad", bad, "bar highlight", bar_hi, "bar text", bar_dark, "menu back", menu_back,
          "menu highlight", menu_hi, "menu text", menu_text)
    ok = bad == 0 and bar_hi > 300 and bar_dark >= 20 and menu_back > 5000 and menu_hi > 1000 and menu_text >= 100
else:
    # The view scaled to fit the screen, 800 x 600 to 1280 x 960, centred between black bars.
    scale = min(W / 800, H / 600)
    sw, sh = round(800 * scale), round(600 * scale)
    bx, by = (W - sw) // 2, (H - sh) // 2
    bars = count(0, 0, W, by, lambda c: c != (0, 0, 0)) + count(0, by + sh, W, H, lambda c: c != (0, 0, 0))
    far = 0
    for vy in range(20, 600, 40):
        for vx in range(20, 800, 40):
            c = px[bx + int((vx + 0.5) * scale), by + int((vy + 0.5) * scale)]
            e = expect(vx, vy)
            if max(abs(c[i] - e[i]) for i in range(3)) > 12:
                far += 1
    print("scaled", sw, sh, "at", bx, by, "non-black in the bars", bars, "samples off", far)
    ok = bars == 0 and far == 0 and px[bx, by] != (0, 0, 0)
sys.exit(0 if ok else 1)
