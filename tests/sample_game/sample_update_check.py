#!/usr/bin/env python3
"""The sample game's update package applied as its README shows: the built
game copied to an installation, the machine-wide settings pointing at it,
build/samples/update/Updater copied elsewhere and its updater run headless.
The first run moves 1.00 to 1.01 (the files, their CRC-32 by zlib, the
installed-file list); a second run is refused, 1.01 not being a version the
package accepts, and changes nothing; the updated game still starts.

Usage: sample_update_check.py BIN_DIR GAME_DIR UPDATER_DIR WORK_DIR"""
import os
import shutil
import subprocess
import sys
import zlib

KEY = "Software\\Velqsoft\\Orvane\\MoorvaleSample"


def main():
    bin_dir, game_dir, updater_dir, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    install = os.path.join(work, "install")
    shutil.copytree(game_dir, install)
    package = os.path.join(work, "delivered", "Updater")
    shutil.copytree(updater_dir, package)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    machine = os.path.join(work, "machine.ini")
    with open(machine, "w", encoding="utf-8") as f:
        f.write("[%s]\nInstallPath=text:%s\n" % (KEY, install))
    answers = os.path.join(work, "answers.txt")
    with open(answers, "w") as f:
        f.write("answer yes\nanswer yes\n")
    env = dict(os.environ, MOORVALE_PLATFORM="headless", MOORVALE_MACHINE_CONFIG=machine,
               MOORVALE_HEADLESS_SCRIPT=answers, XDG_RUNTIME_DIR=runtime,
               MOORVALE_DOCUMENTS_DIR=os.path.join(work, "documents"),
               MOORVALE_CONFIG_DIR=os.path.join(work, "config"))
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)
            print("FAIL:", what)

    def run(name):
        record = os.path.join(work, name + ".txt")
        rc = subprocess.run([os.path.join(package, "updater")], env=dict(env, MOORVALE_HEADLESS_RECORD=record),
                            timeout=120).returncode
        with open(record, encoding="utf-8") as f:
            return rc, f.read()

    def read(path):
        with open(os.path.join(install, path), "rb") as f:
            return f.read()

    files = os.path.join(package, "UpdateFiles", "Files", "CommonFiles")
    new_version = open(os.path.join(files, "Version.txt"), "rb").read()
    note = open(os.path.join(files, "UpdateNote.txt"), "rb").read()
    check(read("Version.txt") == b"1.00", "the installed copy is 1.00")

    rc, shown = run("first")
    check(rc == 0, "the first update exits with 0 (got %d)" % rc)
    check("アップデートに成功しました" in shown, "the first update tells its success:\n" + shown)
    check("バージョン【 1.01 】のアップデートファイルをコピーします" in shown, "the copy question names 1.01")
    check(read("Version.txt") == b"1.01" == new_version, "Version.txt is 1.01")
    check(read("UpdateNote.txt") == note, "the note is installed")
    listed = read(os.path.join("InstallInfo", "InstallFiles.ini")).decode("cp932")
    for name, data in (("UpdateNote.txt", note), ("Version.txt", new_version)):
        line = '"%s", %d, 0x%08x' % (name, len(data), zlib.crc32(data))
        check(line in listed, "InstallFiles.ini lists %s (%s):\n%s" % (name, line, listed))
    before = {p: read(p) for p in ("Version.txt", "UpdateNote.txt", os.path.join("InstallInfo", "InstallFiles.ini"))}

    rc, shown = run("second")
    check(rc == 255, "the second update exits with -1 (got %d)" % rc)
    check("現在のバージョン【 1.01 】に\nバージョン【 1.01 】をアップデートできません" in shown,
          "the second update refuses the version:\n" + shown)
    check(all(read(p) == b for p, b in before.items()), "the refused update changes nothing")

    # The updated copy still runs: to its title screen and closed.
    close = os.path.join(work, "close.txt")
    with open(close, "w") as f:
        f.write("at 300 close\nanswer yes\n")
    rc = subprocess.run([os.path.join(bin_dir, "moorvale"), install],
                        env=dict(env, MOORVALE_HEADLESS_SCRIPT=close), timeout=120).returncode
    check(rc == 0, "the updated game runs and closes (got %d)" % rc)
    if failures:
        return 1
    print("sample update: applied once, refused the second time")
    return 0


if __name__ == "__main__":
    sys.exit(main())
