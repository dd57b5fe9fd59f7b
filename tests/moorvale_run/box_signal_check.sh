#!/bin/sh
# Run under xvfb-run: box_signal_check.sh PROGRAM GAMEDIR SETTINGS
# Starts the game, opens its quit question (SIGINT), moves the box off the
# game window and checks the uncovered part shows the game's picture again,
# then SIGTERM must end the program within a second with the settings written.
prog=$1; game=$2; settings=$3
"$prog" "$game" & pid=$!
for i in $(seq 200); do
  n=$(xdotool search --onlyvisible --name '^LoopGame$' 2>/dev/null | wc -l)
  [ "$n" -ge 1 ] && break; sleep 0.05
done
[ "$n" -ge 1 ] || { echo "no game window"; kill -9 $pid; exit 10; }
game_win=$(xdotool search --onlyvisible --name '^LoopGame$' | head -1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$game_win")"
gx=$X; gy=$Y; gw=$WIDTH; gh=$HEIGHT
kill -INT $pid
box=""
for i in $(seq 100); do
  # The box: another top-level window of the game's name, smaller than the game's.
  line=$(xwininfo -root -children | grep '"LoopGame"' | grep -v "$(printf '0x%x' "$game_win")" | head -1)
  if [ -n "$line" ]; then
    box=$(echo "$line" | awk '{print $1}')
    geo=$(echo "$line" | grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | head -1)
    bw=${geo%%x*}; rest=${geo#*x}; bh=${rest%%+*}; rest=${rest#*+}; bx=${rest%%+*}; by=${rest#*+}
    [ "$bw" -lt "$gw" ] && break
    box=""
  fi
  sleep 0.05
done
[ -n "$box" ] || { echo "no box"; kill -9 $pid; exit 11; }
# A point of the box over the game window.
cx=$((bx + 20)); cy=$((by + bh / 2))
px() { import -window root -crop 1x1+$1+$2 txt:- | tail -1 | awk '{print $3}'; }
game_px=$(px $((gx + 5)) $((gy + gh - 5)))
# The box drawn first (a busy machine may take a while), then moved off.
for i in $(seq 60); do before=$(px $cx $cy); [ "$before" != "$game_px" ] && break; sleep 0.05; done
xdotool windowmove "$box" 0 $((gy + gh + 20))
for i in $(seq 60); do after=$(px $cx $cy); [ "$after" = "$game_px" ] && break; sleep 0.05; done
echo "box centre before $before, after $after, game $game_px"
rc=0
if [ "$after" != "$game_px" ]; then echo "the game window was not repainted"; rc=12; fi
kill -TERM $pid
t0=$(date +%s%N)
while kill -0 $pid 2>/dev/null; do
  [ $(( ($(date +%s%N) - t0) / 1000000 )) -gt 1000 ] && break
  sleep 0.02
done
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
if kill -0 $pid 2>/dev/null; then
  echo "still running ${ms} ms after SIGTERM"; kill -9 $pid; wait $pid; exit 13
fi
wait $pid; st=$?
echo "ended ${ms} ms after SIGTERM, status $st"
[ "$st" -eq 0 ] || rc=14
[ -f "$settings" ] || { echo "no $settings"; rc=15; }
exit $rc
