"""Runs the sample game as a player would and checks what it leaves behind.

usage: sample_check.py BINDIR GAMEDIR WORKDIR

Headless, twice: the player closes the window after a while and confirms; each
run ends with exit code 0, shows its greeting and its archive message, and
writes its settings and its save in the XDG documents folder; the second run
counts on from what the first saved. Then once on a real X server (Xvfb, when
installed): the window opens, a screenshot is taken, the window is closed.
"""
import os
import shutil
import struct
import subprocess
import sys

GAME = "ムーアヴェイル見本"


def runtime_dir(work):
    d = os.path.join(work, "run")
    os.makedirs(d, mode=0o700, exist_ok=True)
    return d


def run_headless(bindir, game, work, n):
    docs = os.path.join(work, "docs")
    script = os.path.join(work, "close.txt")
    record = os.path.join(work, "record%d.txt" % n)
    with open(script, "w") as f:
        f.write("at 200 close\nanswer yes\n")
    if os.path.exists(record):
        os.remove(record)
    # A runtime folder of its own: the instance lock of another run of the
    # sample (another build's tests) must not refuse this one.
    env = dict(os.environ, MOORVALE_PLATFORM="headless", MOORVALE_HEADLESS_SCRIPT=script,
               MOORVALE_HEADLESS_RECORD=record, MOORVALE_DOCUMENTS_DIR=docs, XDG_RUNTIME_DIR=runtime_dir(work))
    p = subprocess.run([os.path.join(bindir, "moorvale"), game], env=env, timeout=60,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    with open(record, encoding="utf-8") as f:
        shown = f.read()
    return p.returncode, shown, os.path.join(docs, "VelqSoft", GAME, "SaveData")


def check(cond, what, failures):
    if not cond:
        failures.append(what)
        print("FAILED:", what)


def main():
    bindir, game, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []

    for n in (1, 2):
        rc, shown, saves = run_headless(bindir, game, work, n)
        check(rc == 0, "run %d: exit code %d" % (n, rc), failures)
        check("起動はこれで %d 回目です。" % n in shown, "run %d: greeting with its count" % n, failures)
        check("絵のアーカイブには 3 枚の絵があります。" in shown, "run %d: archive message" % n, failures)
        check("を終了しますか？" in shown, "run %d: the quit question" % n, failures)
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
        if os.path.isfile(shot):
            from PIL import Image
            check(Image.open(shot).size == (1280, 1024), "X run: screenshot of the whole screen", failures)
    else:
        print("no xvfb-run: the X run is skipped")

    if failures:
        return 1
    print("sample game: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
