"""The sample game on an X server as a player meets it, driven by xdotool
(XTEST input, as remote desktops and test tools give it). Run inside Xvfb.

usage: desktop_check.py MODE BINDIR SAMPLEDIR WORKDIR [openbox]

With "openbox" a window manager with frames runs first.
  mouse:      the mouse alone: a quick click (xdotool click 1) on the title
              goes to the menu, a screen of GUI parts whose Flash movie turns;
              resting on the third item moves the bar to it and shows its
              button's hover picture; the first button held down shows its
              pressed picture, and released it draws the stars and counts
              the points up; a quick click on the first item draws the stars
              again.
  fullscreen: Alt+Enter covers the screen exactly and comes back to the very
              place and size, three times over (the first time the mouse on
              the top row brings the menu bar in); so does the window
              manager's maximise (the _NET_WM_STATE request a maximise button
              sends).
Exit code 0 when every check holds.
"""
import os
import shutil
import subprocess
import sys
import time

from PIL import Image

MODE, BINDIR, SAMPLE, WORK = sys.argv[1:5]
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "assets")
BUTTON_PROBE = (221, 12)  # inside a button's picture, clear of its text and the bar
POINTS = (256, 8, 316, 38)
MOVIE = (256, 44, 314, 76)
WITH_WM = len(sys.argv) > 5 and sys.argv[5] == "openbox"
NAME = "DesktopCheck"
BAR = 20  # the menu bar above the view in a framed window
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=30)


def shot():
    path = os.path.join(WORK, "shot.png")
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
    return Image.open(path).convert("RGB")


def client_rect(wid):
    """The window's client area on the screen, as X has it (not as the program
    thinks). xwininfo, as xdotool adds a reparented window's offset twice."""
    r = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True, timeout=30)
    v = {}
    for line in r.stdout.splitlines():
        if ":" in line:
            k, _, val = line.strip().partition(":")
            v[k.strip()] = val.strip()
    return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]), int(v["Width"]), int(v["Height"]))


def settle(wid, seconds=2.0):
    """Waits until the window's place and size stop changing."""
    last, since = None, time.time()
    end = time.time() + seconds * 3
    while time.time() < end:
        now = client_rect(wid)
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= seconds / 2:
            break
        time.sleep(0.1)
    return last


def screen_size():
    r = xdo("getdisplaygeometry")
    w, h = r.stdout.split()
    return int(w), int(h)


os.makedirs(WORK, exist_ok=True)
game = os.path.join(WORK, "game")
shutil.rmtree(game, ignore_errors=True)
shutil.copytree(SAMPLE, game)
with open(os.path.join(game, "VelqStart.ini"), "w") as f:
    f.write('GameName = "%s"\nBootName = "moorvale-desktop-%s-%d"\nCodeName = "code.vdb"\n'
            'SaveFolder = "SaveData"\nViewWidth = 320\nViewHeight = 240\n' % (NAME, MODE, os.getpid()))
env = dict(os.environ)
env.pop("MOORVALE_PLATFORM", None)
env["MOORVALE_DOCUMENTS_DIR"] = os.path.join(WORK, "docs")
env["SDL_AUDIODRIVER"] = "dummy"
env["ASAN_OPTIONS"] = "detect_leaks=0"
wm = None
if WITH_WM:
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
game_proc = subprocess.Popen([os.path.join(BINDIR, "moorvale"), game], env=env)
try:
    r = xdo("search", "--sync", "--onlyvisible", "--name", "^%s$" % NAME)
    wids = r.stdout.split()
    check(bool(wids), "the window opened")
    if not wids:
        sys.exit(1)
    wid = wids[-1]
    time.sleep(1.5)
    x, y, w, h = settle(wid)
    print("window client", x, y, w, h, "window manager" if WITH_WM else "no window manager")

    if MODE == "mouse":
        view = (x, y + BAR)

        def at(vx, vy):
            return view[0] + vx, view[1] + vy

        # A quick click (press and release at once) on the title starts the game.
        xdo("mousemove", *at(160, 120))
        time.sleep(0.3)
        xdo("click", "1")
        time.sleep(2.0)
        first = shot()
        # The bar lies under the chosen item (x 16 to 176, 24 rows from y 36 + 40 n).
        def bar_light(im, n):
            px = im.load()
            return sum(sum(px[at(20, 36 + 40 * n + 2 + k)]) for k in range(20)) / 20

        check(bar_light(first, 0) > bar_light(first, 2) + 20,
              "the quick click on the title went to the menu, its first item chosen (%.0f %.0f)"
              % (bar_light(first, 0), bar_light(first, 2)))
        # Resting on the third item moves the bar there.
        xdo("mousemove", *at(60, 126))
        time.sleep(0.2)
        xdo("mousemove", *at(62, 128))
        time.sleep(0.8)
        hovered = shot()
        check(bar_light(hovered, 2) > bar_light(hovered, 0) + 20,
              "the mouse over the third item chose it (%.0f %.0f)" % (bar_light(hovered, 2), bar_light(hovered, 0)))

        # The buttons are parts: each state shows its own picture over the moor.
        moor = Image.open(os.path.join(ASSETS, "moor.png")).convert("RGB")

        def button_shows(im, n, art):
            probe = (22 + BUTTON_PROBE[0], 36 + 40 * n + BUTTON_PROBE[1])  # button n's place in the view
            a = Image.open(os.path.join(ASSETS, art)).convert("RGBA").getpixel(BUTTON_PROBE)
            want = tuple((p * a[3] + q * (255 - a[3]) + 127) // 255 for p, q in zip(a[:3], moor.getpixel(probe)))
            got = im.getpixel(at(*probe))
            return max(abs(x - y) for x, y in zip(want, got)) <= 2, got, want

        ok, got, want = button_shows(hovered, 2, "button_hover.png")
        check(ok, "the third button under the mouse shows its hover picture (%s, want %s)" % (got, want))
        ok, got, want = button_shows(hovered, 0, "button_normal.png")
        check(ok, "the first button shows its resting picture (%s, want %s)" % (got, want))
        view_box = (view[0], view[1], view[0] + 320, view[1] + 240)
        hovered.crop(view_box).save(os.path.join(WORK, "parts_screen.png"))
        # The movie goes on turning between two pictures.
        movies = set()
        for k in range(4):
            movies.add(shot().crop((view[0] + MOVIE[0], view[1] + MOVIE[1], view[0] + MOVIE[2], view[1] + MOVIE[3]))
                       .tobytes())
            time.sleep(0.07)
        check(len(movies) >= 2, "the Flash movie turns (%d pictures in 4 screenshots)" % len(movies))

        def star_pixels(im):
            px = im.load()
            return sum(1 for vy in range(240) for vx in range(320)
                       if (lambda c: c[0] > 200 and c[1] > 180 and c[2] < 190)(px[at(vx, vy)]))

        before = star_pixels(hovered)
        xdo("mousemove", *at(60, 48))
        time.sleep(0.5)
        # Held down, the first button shows its pressed picture; released, it decides.
        xdo("mousedown", "1")
        time.sleep(0.5)
        held = shot()
        ok, got, want = button_shows(held, 0, "button_pressed.png")
        check(ok, "the first button held down shows its pressed picture (%s, want %s)" % (got, want))
        points = held.crop((view[0] + POINTS[0], view[1] + POINTS[1], view[0] + POINTS[2], view[1] + POINTS[3]))
        xdo("mouseup", "1")
        time.sleep(1.0)
        released = shot()
        check(star_pixels(released) >= before + 12, "releasing the first button drew the stars (%d -> %d pixels)"
              % (before, star_pixels(released)))
        check(released.crop((view[0] + POINTS[0], view[1] + POINTS[1], view[0] + POINTS[2], view[1] + POINTS[3]))
              .tobytes() != points.tobytes(), "the points counted up after the choice")
        before = star_pixels(released)
        xdo("click", "1")
        time.sleep(1.0)
        after = star_pixels(shot())
        check(after >= before + 12, "a quick click on the first item drew the stars (%d -> %d pixels)" % (before, after))
    else:
        sw, sh = screen_size()
        framed = (x, y, w, h)
        check(w == 320 and h == 240 + BAR, "the framed window holds the view and its bar")

        def alt_enter():
            xdo("keydown", "--window", wid, "alt")
            xdo("keydown", "--window", wid, "Return")
            time.sleep(0.1)
            xdo("keyup", "--window", wid, "Return")
            xdo("keyup", "--window", wid, "alt")

        xdo("mousemove", x + 100, y + 100)
        time.sleep(0.3)
        for turn in range(3):
            alt_enter()
            full = settle(wid)
            check(full == (0, 0, sw, sh), "round %d: full screen covers the screen exactly: %s" % (turn + 1, full))
            if turn == 0:
                # The mouse resting on the top row brings the menu bar in.
                im = shot()
                light = lambda im: sum(1 for px in range(0, sw, 4) if min(im.getpixel((px, 8))) > 200)
                before = light(im)
                xdo("mousemove", sw // 2, 0)
                time.sleep(0.2)
                xdo("mousemove", sw // 2 + 1, 0)
                time.sleep(1.0)
                after = light(shot())
                check(after > before + sw // 16, "the mouse on the top row slid the menu bar in (%d -> %d)"
                      % (before, after))
                xdo("mousemove", sw // 2, sh // 2)
                time.sleep(0.5)
            alt_enter()
            back = settle(wid)
            check(back == framed, "round %d: back at the place and size it had: %s, was %s" % (turn + 1, back, framed))
        # The window manager's maximise, as its button asks for it (with a
        # manager there; without one nobody acts on the request).
        if WITH_WM:
            subprocess.run([os.path.join(BINDIR, "window_xvfb_wm_request"), "maximise", wid], check=True, timeout=30)
            full = settle(wid)
            check(full == (0, 0, sw, sh), "maximised: full screen covers the screen exactly: %s" % (full,))
            alt_enter()
            back = settle(wid)
            check(back == framed, "after the maximise: back at the place and size it had: %s, was %s"
                  % (back, framed))
finally:
    game_proc.terminate()
    try:
        rc = game_proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        game_proc.kill()
        rc = game_proc.wait()
    check(rc == 0, "the game ended in order on SIGTERM (exit code %d)" % rc)
    if wm:
        wm.terminate()
        wm.wait()
sys.exit(1 if failures else 0)
