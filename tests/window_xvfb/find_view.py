# Finds the presented 800 x 600 view in a screenshot of the X screen and checks
# every pixel and the black screen around it.
import sys
from PIL import Image

im = Image.open(sys.argv[1]).convert("RGB")
W, H = im.size
px = im.load()

def expect(x, y):
    return (x & 255, y & 255, 16 + ((x >> 8) + 4 * (y >> 8)) * 20)

origin = None
for y in range(H):
    for x in range(W):
        if px[x, y] == (0, 0, 16) and x + 1 < W and px[x + 1, y] == (1, 0, 16):
            origin = (x, y)
            break
    if origin:
        break
if not origin:
    print("view not found")
    sys.exit(1)
ox, oy = origin
if ox + 800 > W or oy + 600 > H:
    print("view cut off at", origin)
    sys.exit(1)
bad = sum(1 for y in range(600) for x in range(800) if px[ox + x, oy + y] != expect(x, y))
outside = []
if ox + 800 < W:
    outside.append(px[ox + 800, oy])
if oy + 600 < H:
    outside.append(px[ox, oy + 600])
if ox > 0:
    outside.append(px[ox - 1, oy])
# Above the view: the menu bar, 20 rows of its light grey with dark text in
# it, and the black screen above that.
BAR = 20
bar_ok = oy >= BAR
if bar_ok:
    grey = sum(1 for y in range(oy - BAR, oy - 1) for x in range(ox, ox + 800) if px[x, y] == (240, 240, 240))
    dark = sum(1 for y in range(oy - BAR, oy) for x in range(ox, ox + 160) if max(px[x, y]) < 100)
    bar_ok = grey > 0.8 * 800 * (BAR - 1) and dark >= 30
    print("menu bar grey", grey, "text pixels", dark)
    if oy > BAR:
        outside.append(px[ox, oy - BAR - 1])
print("origin", ox, oy, "bad", bad, "outside", outside)
sys.exit(0 if bad == 0 and bar_ok and all(o == (0, 0, 0) for o in outside) else 1)
