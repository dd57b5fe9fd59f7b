#!/bin/sh
# Run under xvfb-run: shot_dialog_check.sh PROGRAM GAMEDIR SHOTFOLDER PICTURE
# Alt+S opens the screenshot dialog of the kit; a picture of it is kept in
# PICTURE; the name typed and Return save SHOTFOLDER/typed.bmp, Return closes
# the result box, SIGTERM ends the run.
prog=$1; game=$2; shots=$3; picture=$4
"$prog" "$game" & pid=$!
fail() { echo "$1"; kill -9 $pid 2>/dev/null; exit "$2"; }
for i in $(seq 200); do
  game_win=$(xdotool search --onlyvisible --name '^LoopGame$' 2>/dev/null | head -1)
  [ -n "$game_win" ] && break; sleep 0.05
done
[ -n "$game_win" ] || fail "no game window" 10
sleep 0.5
xdotool windowfocus --sync "$game_win" 2>/dev/null
xdotool key --clearmodifiers alt+s
dlg=""
for i in $(seq 100); do
  dlg=$(xwininfo -root -children | grep '"名前を付けて保存"' | awk '{print $1}' | head -1)
  [ -n "$dlg" ] && break; sleep 0.05
done
[ -n "$dlg" ] || fail "no dialog" 11
sleep 0.5
import -window "$dlg" "$picture" || fail "no picture" 12
# The kit's dialog, not SDL's box: its table's size.
size=$(identify -format '%wx%h' "$picture")
[ "$size" = "420x280" ] || fail "the dialog is $size" 12
# The name field has the focus with the proposed name selected: typing replaces it.
xdotool type --delay 20 typed
xdotool key Return
for i in $(seq 100); do [ -f "$shots/typed.bmp" ] && break; sleep 0.05; done
[ -f "$shots/typed.bmp" ] || { ls -la "$shots"; fail "typed.bmp not saved" 13; }
sleep 0.5
xdotool key Return
sleep 0.3
kill -TERM $pid
wait $pid; st=$?
echo "status $st"
[ "$st" -eq 0 ] || exit 14
exit 0
