"""Runs the sample game as a player would and checks what it leaves behind.

usage: sample_check.py BINDIR GAMEDIR WORKDIR FIXTURES [--update]

Headless, twice: the player waits on the title screen, then closes the
window and confirms; each run ends with exit code 0, writes its settings and
its save in the XDG documents folder, and presents its frames into a folder
that does not exist yet (the program makes it); the second run counts on from
what the first saved. The first run's title frame must equal the golden
FIXTURES/title.png exactly. Then once on a real X server (Xvfb, when
installed): the window opens, a screenshot is taken and the view found in it
must equal the headless title frame, the window is closed.

--update rewrites the goldens from this run instead of comparing.
"""
import os
import shutil
import struct
import subprocess
import sys

from PIL import Image, ImageChops

GAME = "ムーアヴェイル見本"
VIEW = (320, 240)


def runtime_dir(work):
    d = os.path.join(work, "run")
    os.makedirs(d, mode=0o700, exist_ok=True)
    return d


def run_headless(bindir, game, work, n, lines):
    docs = os.path.join(work, "docs")
    script = os.path.join(work, "input%d.txt" % n)
    record = os.path.join(work, "record%d.txt" % n)
    # Two levels that do not exist: the program makes the frame folder.
    frames = os.path.join(work, "frames%d" % n, "presented")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    if os.path.exists(record):
        os.remove(record)
    # A runtime folder of its own: the instance lock of another run of the
    # sample (another build's tests) must not refuse this one.
    env = dict(os.environ, MOORVALE_PLATFORM="headless", MOORVALE_HEADLESS_SCRIPT=script,
               MOORVALE_HEADLESS_RECORD=record, MOORVALE_HEADLESS_FRAMES=frames,
               MOORVALE_DOCUMENTS_DIR=docs, XDG_RUNTIME_DIR=runtime_dir(work))
    p = subprocess.run([os.path.join(bindir, "moorvale"), game], env=env, timeout=120,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    shown = open(record, encoding="utf-8").read() if os.path.exists(record) else ""
    return p, shown, os.path.join(docs, "VelqSoft", GAME, "SaveData"), frames


def check(cond, what, failures):
    if not cond:
        failures.append(what)
        print("FAILED:", what)


def same_picture(a, b, tolerance=0):
    """True when two pictures have the same size and every channel is within tolerance."""
    a, b = a.convert("RGB"), b.convert("RGB")
    if a.size != b.size:
        return False
    lo, hi = zip(*ImageChops.difference(a, b).getextrema())
    return max(hi) <= tolerance


def golden(fixtures, name, frame, update, tolerance, failures):
    path = os.path.join(fixtures, name)
    if update:
        Image.open(frame).convert("RGB").save(path)
        print("updated", path)
        return
    check(os.path.isfile(frame), "frame for %s presented" % name, failures)
    if os.path.isfile(frame):
        check(same_picture(Image.open(frame), Image.open(path), tolerance),
              "frame %s equals the golden %s (within %d)" % (os.path.basename(frame), name, tolerance), failures)


def find_view(shot, frame):
    """The place of the headless frame inside a screenshot, or None."""
    shot, frame = shot.convert("RGB"), frame.convert("RGB")
    fw, fh = frame.size
    first = frame.getpixel((0, 0))
    px = shot.load()
    row = [frame.getpixel((x, 0)) for x in range(fw)]
    for y in range(shot.size[1] - fh + 1):
        for x in range(shot.size[0] - fw + 1):
            if px[x, y] == first and all(px[x + i, y] == row[i] for i in range(fw)):
                if same_picture(shot.crop((x, y, x + fw, y + fh)), frame):
                    return (x, y)
    return None


def main():
    bindir, game, work, fixtures = sys.argv[1:5]
    update = "--update" in sys.argv[5:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []

    title = None
    for n in (1, 2):
        p, shown, saves, frames = run_headless(bindir, game, work, n, ["at 300 close", "answer yes"])
        check(p.returncode == 0, "run %d: exit code %d (%s)" % (n, p.returncode, p.stdout.decode(errors="replace")[-300:]),
              failures)
        check("を終了しますか？" in shown, "run %d: the quit question" % n, failures)
        check(os.path.isdir(frames), "run %d: the frame folder made" % n, failures)
        last = os.path.join(frames, "last.png")
        if n == 1:
            title = last
            golden(fixtures, "title.png", last, update, 0, failures)
        ws = os.path.join(saves, "WindowSetting.sav")
        check(os.path.isfile(ws), "run %d: WindowSetting.sav written" % n, failures)
        if os.path.isfile(ws):
            data = open(ws, "rb").read()
            check(len(data) == 48 and data[:4] == b"ZWS\0", "run %d: WindowSetting.sav layout" % n, failures)
            if len(data) == 48:
                check(struct.unpack_from("<i", data, 4)[0] == 3, "run %d: WindowSetting.sav version 3" % n, failures)
        mc = os.path.join(saves, "MouseCursorSetting.sav")
        check(os.path.isfile(mc) and open(mc, "rb").read()[:4] == b"ZMC\0", "run %d: MouseCursorSetting.sav" % n,
              failures)
        check(os.path.isfile(os.path.join(saves, "sample.sav")), "run %d: the global save" % n, failures)
        leftovers = [f for f in os.listdir(saves) if f.startswith(".")] if os.path.isdir(saves) else []
        check(not leftovers, "run %d: no temporary files left (%s)" % (n, leftovers), failures)
        if n == 2 and os.path.isfile(last) and title and os.path.isfile(title):
            # The run count is the one thing on the title screen that changes.
            check(not same_picture(Image.open(last), Image.open(title)), "run 2: shows its own run count", failures)

    driver = os.path.join(bindir, "moorvale_x_driver")
    if shutil.which("xvfb-run") and os.path.exists(driver):
        shot = os.path.join(work, "screen.png")
        # The X and SDL libraries keep memory until exit, which a leak-checking build would report.
        env = dict(os.environ, MOORVALE_PLATFORM="sdl", MOORVALE_DOCUMENTS_DIR=os.path.join(work, "xdocs"),
                   XDG_RUNTIME_DIR=runtime_dir(work),
                   MOORVALE_X_DRIVER_EARLY="1", MOORVALE_X_DRIVER_SHOT=shot, ASAN_OPTIONS="detect_leaks=0")
        p = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", driver, GAME,
                            os.path.join(bindir, "moorvale"), game], env=env, timeout=120,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(p.returncode == 0, "X run: exit code %d (%s)" % (p.returncode, p.stdout.decode(errors="replace")[-300:]),
              failures)
        check(os.path.isfile(shot) and os.path.getsize(shot) > 0, "X run: screenshot taken", failures)
        if os.path.isfile(shot) and title and os.path.isfile(title):
            screen = Image.open(shot)
            check(screen.size == (1280, 1024), "X run: screenshot of the whole screen", failures)
            at = find_view(screen, Image.open(title))
            print("X run: title screen found at", at)
            check(at is not None, "X run: the title screen on the X display equals the headless frame", failures)
    else:
        print("no xvfb-run: the X run is skipped")

    if failures:
        return 1
    print("sample game: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
