"""A picture of the log viewer with a selection: text cells in black on white,
and the selection's background (255, 200, 200) over several cells of at least
two rows."""
import sys

from PIL import Image

SELECTED = (255, 200, 200)
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
px = img.load()
rows = {}
black = 0
white = 0
for y in range(h):
    for x in range(w):
        p = px[x, y]
        if p == SELECTED:
            rows[y] = rows.get(y, 0) + 1
        elif p == (0, 0, 0):
            black += 1
        elif p == (255, 255, 255):
            white += 1
if len(rows) < 20:
    sys.exit(f"no selection in the picture ({len(rows)} rows of its colour)")
if sum(rows.values()) < 300:
    sys.exit(f"the selection is too small ({sum(rows.values())} pixels)")
if black < 100 or white < 5000:
    sys.exit(f"no text on white (black {black}, white {white})")
