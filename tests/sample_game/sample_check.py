"""Runs the sample game as a player would and checks what it leaves behind.

usage: sample_check.py BINDIR GAMEDIR WORKDIR FIXTURES [--update]

Headless, twice, with scripted keys and mouse. The first run goes through
every scene: the title, the blind to the menu (a screen of GUI parts), the
stars (DrawGraph and Math), the Direct3D view on (by the mouse: onto the third
button, onto the second, pressed and released there) and off again (by
Enter), the record of the choices with its box, and the mouse onto the fourth
button (the log window's, left unchosen: the debug-mode test opens it); its
presented frames must
equal the goldens in FIXTURES exactly in view mode 0 and within 2 per channel
in view mode 1 (the Flash movie's frames, the points counting up, the hover,
the pressed button and its pointer fading in among them), a hovered button's
colour must be its picture over the moor as the art files give them, and its
sound, recorded from the null sink, must hold the music on the left channel
(faded in at the start, looped from its second note, faded out after the
record) and on the right, each told by its tone and length: the 0.15 s
effect for every choice by key, the movie's chime, a button's tick as the
mouse comes onto it and its click. The second run shows its own run count,
its menu is the parts screen the first run's record saved (the points and
the gauge as they were), and records again: its box counts on from what the
first run saved. Each run ends with exit code 0 after the quit question,
writes its settings and its save in the XDG documents folder, and presents its
frames into a folder that does not exist yet (the program makes it). A third
run, whose save folder cannot be made, records and must say the save failed. A
fourth chooses the menu's fourth item by the keys (Up, Enter): the script's
log window opens (it presents its own picture; the first run, which only
hovered the item, has none) and the game closes as ever. Then
once on a real X server (Xvfb, when installed): the window opens, a
screenshot is taken and the view found in it must equal the headless title
frame, the window is closed.

--update rewrites the goldens from this run instead of comparing.
"""
import math
import wave
import os
import shutil
import struct
import subprocess
import sys

from PIL import Image, ImageChops

GAME = "ムーアヴェイル見本"
VIEW = (320, 240)

# Virtual milliseconds. Enter on the title; in the menu: Enter (stars), Down,
# the mouse over the third item and then onto the second, a click there
# (Direct3D on), Enter (off again), Down, Enter (the record); the mouse onto
# the fourth item (the log window's); then the close.
FIRST_RUN = [
    "at 500 key down Return", "at 550 key up Return",
    "at 1200 key down Return", "at 1250 key up Return",
    "at 1400 key down Down", "at 1450 key up Down",
    "at 1600 mouse move 60 128", "at 1700 mouse move 60 88",
    "at 1750 mouse down left", "at 1800 mouse up left",
    "at 2300 key down Return", "at 2350 key up Return",
    "at 2700 key down Down", "at 2750 key up Down",
    "at 2900 key down Return", "at 2950 key up Return",
    "at 3600 mouse move 60 168",
    "at 4200 close", "answer ok", "answer yes",
]
# The sounds on the right channel in their order: when each is due (virtual
# ms; None: only its order is known), its tone (Hz), its length (ms) and what
# it is. The click is heard when the button is released on.
SOUNDS = [(500, 880, 150, "the effect of Enter on the title"),
          (None, 1760, 120, "the Flash movie's chime"),
          (1200, 880, 150, "the effect of Enter on the first item"),
          (1600, 1320, 40, "the tick of the mouse coming onto the third button"),
          (1700, 1320, 40, "the tick of the mouse coming onto the second button"),
          (1800, 660, 100, "the click of the second button"),
          (2300, 880, 150, "the effect of Enter on the second item"),
          (2900, 880, 150, "the effect of Enter on the third item"),
          (3600, 1320, 40, "the tick of the mouse coming onto the fourth button")]
RECORD_MS = 2900
CLOSE_MS = 4200
SECOND_RUN = [
    "at 300 key down Return", "at 350 key up Return",
    "at 900 key down Up", "at 950 key up Up",
    "at 1000 key down Up", "at 1050 key up Up",
    "at 1100 key down Return", "at 1150 key up Return",
    "at 1500 close", "answer ok", "answer yes",
]
# Frames of the first run (presentation numbers) and their goldens; mode 1 ones
# are compared within 2 per channel.
GOLDENS = [(25, "title.png", 0), (38, "blind.png", 0), (52, "parts_menu.png", 0),
           (64, "parts_flash_tinted.png", 0), (72, "parts_flash_lightened.png", 0), (80, "stars.png", 0),
           (96, "parts_counted.png", 0), (100, "parts_hover.png", 0), (108, "parts_pressed.png", 0),
           (120, "direct3d.png", 2), (160, "menu_again.png", 0)]
# The second run's menu, loaded from the first run's record.
LOADED_GOLDEN = (45, "parts_loaded.png")
# Frames of the first run and what they show of the parts (view pixels).
MENU_FRAME, HOVER_FRAME, PRESSED_FRAME, COUNTING_FRAMES = 52, 100, 108, range(76, 96)
FLASH_FRAMES = (64, 72)
PANEL = (252, 4, 316, 140)       # the construction part's panel
POINTS = (256, 8, 316, 38)       # the numeral and the gauge
MOVIE = (256, 44, 314, 76)       # the Flash movie, inside the panel's frame
BUTTON_PROBE = (243, 128)        # inside the third button, clear of its text and the bar
LOG_PROBE = (171, 168)           # inside the fourth (shorter) button, clear of its text, its bar and the stars
LOG_BUTTON = (22, 156)           # where the fourth button lies
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "assets")
RECORD_BOX = ("「ムーアヴェイル見本」での選択を記録しました。\n星 %d 回、表示の切り替え %d 回、記録 %d 回\n"
              "起動はこれで %d 回目です。")


# A run whose save folder cannot be made (a file stands where its first folder
# would go): the record says the save failed.
FAILED_SAVE_RUN = [
    "at 300 key down Return", "at 350 key up Return",
    "at 900 key down Up", "at 950 key up Up",
    "at 1000 key down Up", "at 1050 key up Up",
    "at 1100 key down Return", "at 1150 key up Return",
    "at 1500 close", "answer ok", "answer yes",
]
# The log window's item chosen by the keys (Up from the first item wraps to
# it), then the game closed by its own window (the log window has the focus).
LOG_RUN = [
    "at 300 key down Return", "at 350 key up Return",
    "at 900 key down Up", "at 950 key up Up",
    "at 1100 key down Return", "at 1150 key up Return",
    "at 1600 window \"%s\" close" % "ムーアヴェイル見本", "answer yes",
]
LOG_WINDOW_PICTURE = "BriselLogViewerWindowClass-"  # what the headless back end names the log window's pictures
FAILED_SAVE_BOX = "「ムーアヴェイル見本」での選択を記録できませんでした。\nセーブの書き込みに失敗しました。"


def runtime_dir(work):
    d = os.path.join(work, "run")
    os.makedirs(d, mode=0o700, exist_ok=True)
    return d


def run_headless(bindir, game, work, n, lines, sound=None, docs=None):
    docs = docs or os.path.join(work, "docs")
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
               MOORVALE_HEADLESS_FRAMES_EVERY="1", MOORVALE_DOCUMENTS_DIR=docs, XDG_RUNTIME_DIR=runtime_dir(work))
    if sound:
        env["MOORVALE_HEADLESS_AUDIO"] = sound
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


def sound_runs(path):
    """Per channel, the spans (start, end) in ms where the 10 ms RMS exceeds 200; and the samples."""
    w = wave.open(path)
    n = w.getnframes()
    s = struct.unpack("<%dh" % (2 * n), w.readframes(n))
    step = 441
    result = []
    for ch in (0, 1):
        runs, start = [], None
        for k in range(n // step):
            seg = s[2 * k * step + ch:2 * (k + 1) * step:2]
            on = math.sqrt(sum(v * v for v in seg) / len(seg)) > 200
            if on and start is None:
                start = k * 10
            if not on and start is not None:
                runs.append((start, k * 10))
                start = None
        if start is not None:
            runs.append((start, (n // step) * 10))
        result.append(runs)
    return result, s


def frequency(samples, channel, from_ms, to_ms):
    """The tone's frequency from the rising zero crossings of one channel."""
    seg = samples[2 * (from_ms * 441 // 10) + channel:2 * (to_ms * 441 // 10):2]
    rising = sum(1 for a, b in zip(seg, seg[1:]) if a < 0 <= b)
    return rising * 1000.0 / (to_ms - from_ms)


TONES = (660, 880, 1320, 1760)


def strongest_tone(samples, channel, from_ms, to_ms):
    """Of the sample's tones, the one with the most power in the span (Goertzel)."""
    seg = samples[2 * (from_ms * 441 // 10) + channel:2 * (to_ms * 441 // 10):2]

    def power(f):
        k = 2 * math.cos(2 * math.pi * f / 44100)
        a = b = 0.0
        for v in seg:
            a, b = v + k * a - b, a
        return a * a + b * b - k * a * b

    return max(TONES, key=power)


def check_sound(path, failures):
    check(os.path.isfile(path), "run 1: the sound recording written", failures)
    if not os.path.isfile(path):
        return
    (music, right), samples = sound_runs(path)
    # The sink takes sound at the real pace from when the sound device opens
    # (after the first frame), and the virtual clock never runs ahead of the
    # wall clock; so times are compared from the first effect on: what
    # happens T virtual ms after it is heard T ms after it, or later when the
    # run was slower than real time (a sanitizer build), by at most what the
    # recording outlasts the run's virtual length.
    # A loaded machine can also stall one frame and catch up after it, which
    # the recording's length does not show: a second more is allowed, less
    # than the choices' spacing plus the sounds' tones, lengths and order.
    length = len(samples) // 2 * 1000 // 44100
    late = max(1000, length - CLOSE_MS)
    # A button released on goes back to its hover state: its tick sounds with its click.
    heard = [(a, b, strongest_tone(samples, 1, a, b)) for a, b in right]
    print("music", music, "right channel", ["%d-%d %d Hz" % h for h in heard], "recorded %d ms" % length)
    check(len(right) == len(SOUNDS), "run 1: every sound heard once on the right (%s)" % right, failures)
    check(len(music) == 1, "run 1: one stretch of music (%s)" % music, failures)
    if len(right) != len(SOUNDS) or len(music) != 1:
        return
    first = right[0][0]
    for k, ((a, b, f), (at, tone, span, what)) in enumerate(zip(heard, SOUNDS)):
        check(f == tone, "run 1: %s has its tone (%d Hz, not %d)" % (what, f, tone), failures)
        check(abs((b - a) - span) <= 20, "run 1: %s lasts %d ms (%d ms)" % (what, span, b - a), failures)
        if at is None:
            check(right[k - 1][1] <= a and b <= right[k + 1][0], "run 1: %s comes between its neighbours" % what,
                  failures)
            continue
        due = first + at - SOUNDS[0][0]
        check(due - 60 <= a <= due + 60 + late, "run 1: %s plays at %d ms (%d ms)" % (what, at, a), failures)
    start, end = music[0]
    check(start <= 100, "run 1: the music starts with the sound device (%d ms)" % start, failures)
    check(start + SOUNDS[0][0] - 60 - 100 <= first,
          "run 1: the music plays from the title screen on (%d ms, first effect %d ms)" % (start, first), failures)
    due = first + RECORD_MS + 1000 - SOUNDS[0][0]
    check(due - 60 <= end <= due + 150 + late, "run 1: the music fades out a second after the record (%d ms)" % end,
          failures)
    # 2 s of notes looping from the second (330 Hz), not from the first (262 Hz).
    f = frequency(samples, 0, start + 2100, start + 2400)
    check(abs(f - 330) < 12, "run 1: the music loops from its second note (%.0f Hz)" % f, failures)
    f = frequency(samples, 0, start + 100, start + 400)
    check(abs(f - 262) < 12, "run 1: the music begins with its first note (%.0f Hz)" % f, failures)


def frame_of(frames, n):
    return Image.open(os.path.join(frames, "frame-%06d.png" % n)).convert("RGB")


def over(background, picture):
    """A pixel of the picture (RGBA) blended over the background (RGB), as the software view draws it."""
    a = picture[3]
    return tuple((p * a + q * (255 - a) + 127) // 255 for p, q in zip(picture[:3], background))


def check_parts(frames, failures):
    """What the parts screen shows, told from the art files and the frames themselves."""
    try:
        menu, hover, pressed = (frame_of(frames, n) for n in (MENU_FRAME, HOVER_FRAME, PRESSED_FRAME))
    except OSError as e:
        check(False, "run 1: the parts screen's frames presented (%s)" % e, failures)
        return
    moor = Image.open(os.path.join(ASSETS, "moor.png")).convert("RGB").getpixel(BUTTON_PROBE)
    for im, art, what in ((menu, "button_normal.png", "resting"), (hover, "button_hover.png", "under the mouse")):
        picture = Image.open(os.path.join(ASSETS, art)).convert("RGBA").getpixel((BUTTON_PROBE[0] - 22,
                                                                                  BUTTON_PROBE[1] - 116))
        want, got = over(moor, picture), im.getpixel(BUTTON_PROBE)
        check(max(abs(x - y) for x, y in zip(want, got)) <= 2,
              "run 1: the third button %s shows %s over the moor (%s, want %s)" % (what, art, got, want), failures)
    # The fourth button, the log window's, has its own shorter pictures: at rest, and
    # under the mouse in the last frame (the mouse went onto it after the record).
    try:
        last = Image.open(os.path.join(frames, "last.png")).convert("RGB")
    except OSError as e:
        check(False, "run 1: the last frame presented (%s)" % e, failures)
        return
    moor = Image.open(os.path.join(ASSETS, "moor.png")).convert("RGB").getpixel(LOG_PROBE)
    for im, art, what in ((menu, "log_normal.png", "resting"), (last, "log_hover.png", "under the mouse")):
        picture = Image.open(os.path.join(ASSETS, art)).convert("RGBA").getpixel((LOG_PROBE[0] - LOG_BUTTON[0],
                                                                                  LOG_PROBE[1] - LOG_BUTTON[1]))
        want, got = over(moor, picture), im.getpixel(LOG_PROBE)
        check(max(abs(x - y) for x, y in zip(want, got)) <= 2,
              "run 1: the fourth button %s shows %s over the moor (%s, want %s)" % (what, art, got, want), failures)
    probe = (BUTTON_PROBE[0], BUTTON_PROBE[1] - 40)
    check(pressed.getpixel(probe) != hover.getpixel(probe) and pressed.getpixel(probe) != menu.getpixel(probe),
          "run 1: the pressed second button shows a picture of its own", failures)
    # The points count up: every frame of the motion changes them, and they end where the next choice starts.
    crops = [frame_of(frames, n).crop(POINTS).tobytes() for n in COUNTING_FRAMES]
    check(all(x != y for x, y in zip(crops, crops[1:])), "run 1: the points change at every frame of the motion",
          failures)
    a, b = (frame_of(frames, n).crop(MOVIE) for n in FLASH_FRAMES)
    check(a.tobytes() != b.tobytes(), "run 1: the movie shows another frame 8 frames on", failures)
    # The tint multiplies red: the tinted moon is bluer than the lightened one.
    moon = lambda im: max((px for px in im.getdata() if sum(px) > 300), key=lambda px: px[2] - px[0], default=None)
    ta, tb = moon(a), moon(b)
    check(ta is not None and tb is not None and ta[2] - ta[0] > tb[2] - tb[0] + 60,
          "run 1: the movie's colour effect tints the moon blue, then lightens it (%s, %s)" % (ta, tb), failures)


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

    title = recorded = None
    for n in (1, 2):
        sound = os.path.join(work, "sound%d.wav" % n) if n == 1 else None
        p, shown, saves, frames = run_headless(bindir, game, work, n, FIRST_RUN if n == 1 else SECOND_RUN, sound)
        check(p.returncode == 0, "run %d: exit code %d (%s)" % (n, p.returncode, p.stdout.decode(errors="replace")[-300:]),
              failures)
        check("を終了しますか？" in shown, "run %d: the quit question" % n, failures)
        counts = (1, 2, 1, 1) if n == 1 else (1, 2, 2, 2)
        check(RECORD_BOX % counts in shown, "run %d: the record box with the counts %s (%s)" % (n, counts, shown),
              failures)
        check(os.path.isdir(frames), "run %d: the frame folder made" % n, failures)
        if n == 1:
            title = os.path.join(frames, "frame-%06d.png" % GOLDENS[0][0])
            for number, name, tolerance in GOLDENS:
                golden(fixtures, name, os.path.join(frames, "frame-%06d.png" % number), update, tolerance, failures)
            golden(fixtures, "recorded.png", os.path.join(frames, "last.png"), update, 0, failures)
            # The same scene in both views: the Direct3D one is within 3 of the software one
            # (but for the panel, whose points and movie go on); the chosen button
            # under the bar and its label's edge are three blended layers, each
            # rounded once.
            d3d, soft = (os.path.join(frames, "frame-%06d.png" % k) for k in (136, 160))
            if os.path.isfile(d3d) and os.path.isfile(soft):
                d3d, soft = (Image.open(f).convert("RGB") for f in (d3d, soft))
                for im in (d3d, soft):
                    im.paste((0, 0, 0), PANEL)
                check(same_picture(d3d, soft, 3) and not same_picture(d3d, soft),
                      "run 1: the Direct3D view draws the menu within 3 of the software view", failures)
            check_sound(sound, failures)
            check_parts(frames, failures)
            opened = [f for f in os.listdir(frames) if f.startswith(LOG_WINDOW_PICTURE)] if os.path.isdir(frames) else []
            check(not opened, "run 1: the log window stays shut while its item is only hovered (%s)" % opened,
                  failures)
            recorded = os.path.join(frames, "last.png")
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
        if n == 2:
            number, name = LOADED_GOLDEN
            loaded = os.path.join(frames, "frame-%06d.png" % number)
            golden(fixtures, name, loaded, update, 0, failures)
            # The record's screen comes back: the points and the gauge as the first run left them.
            if os.path.isfile(loaded) and os.path.isfile(recorded):
                check(Image.open(loaded).convert("RGB").crop(POINTS).tobytes() ==
                      Image.open(recorded).convert("RGB").crop(POINTS).tobytes(),
                      "run 2: the menu loaded from the save shows the points and the gauge recorded", failures)
                check(Image.open(loaded).convert("RGB").crop(POINTS).tobytes() !=
                      frame_of(os.path.dirname(recorded), MENU_FRAME).crop(POINTS).tobytes(),
                      "run 2: ... which differ from the first run's fresh menu", failures)
        first = os.path.join(frames, "frame-000010.png")
        if n == 2 and os.path.isfile(first) and title and os.path.isfile(title):
            # The run count is the one thing on the title screen that changes.
            check(not same_picture(Image.open(first), Image.open(title)), "run 2: shows its own run count", failures)

    docs = os.path.join(work, "docs3")
    os.makedirs(docs)
    open(os.path.join(docs, "VelqSoft"), "w").close()
    p, shown, saves, frames = run_headless(bindir, game, work, 3, FAILED_SAVE_RUN, docs=docs)
    check(p.returncode == 0, "run 3: exit code %d" % p.returncode, failures)
    check(FAILED_SAVE_BOX in shown and "を記録しました" not in shown,
          "run 3: a save that fails is told as failed (%s)" % shown, failures)

    p, shown, saves, frames = run_headless(bindir, game, work, 4, LOG_RUN)
    check(p.returncode == 0, "run 4: exit code %d (%s)" % (p.returncode, p.stdout.decode(errors="replace")[-300:]),
          failures)
    check("を終了しますか？" in shown and "を記録しました" not in shown,
          "run 4: the log window's item records nothing, and the game closes (%s)" % shown, failures)
    check(os.path.isfile(os.path.join(frames, LOG_WINDOW_PICTURE + "last.png")),
          "run 4: the menu's fourth item opened the script's log window (%s)" %
          (os.listdir(frames) if os.path.isdir(frames) else "no frames"), failures)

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
