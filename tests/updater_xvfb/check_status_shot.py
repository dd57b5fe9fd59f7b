"""The status dialog in a screenshot taken half-way through an update: its face,
its text, and a progress bar that is partly, not wholly, filled."""
import sys

from PIL import Image

BAR = (0x06, 0xB0, 0x25)
TRACK = (0xE6, 0xE6, 0xE6)
FACE = (0xF0, 0xF0, 0xF0)

img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
px = img.load()
rows = {}
face = 0
for y in range(h):
    for x in range(w):
        p = px[x, y]
        if p == BAR:
            rows.setdefault(y, []).append(x)
        elif p == FACE:
            face += 1
if face < 5000:
    sys.exit(f"no dialog face on the screen ({face} pixels)")
if len(rows) < 8:
    sys.exit(f"no progress bar ({len(rows)} rows of its colour)")
y = sorted(rows)[len(rows) // 2]
left, right = min(rows[y]), max(rows[y])
track = [x for x in range(right + 1, min(w, right + 400)) if px[x, y] == TRACK]
if not track:
    sys.exit("the bar is full or has no track: not taken half-way")
filled = right - left + 1
total = filled + len(track)
if not 0.05 <= filled / total <= 0.95:
    sys.exit(f"the bar is {filled}/{total} filled")
# Text: dark pixels on the face above the bar (the status line) and beside it (the percentage).
dark = sum(1 for yy in range(max(0, y - 40), y) for xx in range(left, min(w, right + len(track) + 80))
           if sum(px[xx, yy]) < 200)
if dark < 20:
    sys.exit("no text in the dialog")
print(f"bar {filled}/{total}, text pixels {dark}")
