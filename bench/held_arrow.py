#!/usr/bin/env python3
"""How fast a held arrow key scrolls in the real SDL window, against the frame rate.

Starts an X server of its own (Xvfb), runs talven in it with TALVEN_FRAME_LOG set, goes to
view mode (Esc at the root menu), holds an arrow key down with xdotool for a while, lets it
go and leaves with Alt-Q. The front-end's log has one line per frame taken (with the screen's
change count) and per keypad code pushed; from the part of the hold after the typematic delay
this prints:

  frames/s          frames the front-end took and presented (each one a changed screen)
  keys/s            keypad codes the front-end pushed for the held key
  host repeats/s    auto-repeats the X server sent (left unused by the front-end)
  screen changes/s  changes of display memory, one per view-mode step (each step redraws once)
  new per frame     screen changes per frame taken: 1.0 means one scroll step per frame

Hold a key the window can move in (Down from the top of the page, the default): a refused
move sounds a blop, and the tone, not the frame rate, then paces the steps.

Usage: bench/held_arrow.py [--talven PATH] [--key Down] [--seconds 3] [--adapter vga]
Not part of scripts/test: it needs Xvfb and xdotool (scripts/setup installs them).
"""

import argparse
import sys
import time

from sdl_window import Window, find_talven

# The typematic delay of the front-end (sdl_frontend.cpp): repeats start this long after the
# key goes down.
REPEAT_DELAY_MS = 500.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--talven")
    parser.add_argument("--key", default="Down")
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--adapter", default="vga")
    options = parser.parse_args()
    talven = find_talven(options.talven, "held_arrow")

    with Window(talven, options.adapter, "held_arrow") as window:
        xset = window.xset_repeat()
        window.xdotool("key", "Escape")  # the root menu gives way to view mode
        time.sleep(1.0)
        window.xdotool("keydown", options.key)
        time.sleep(options.seconds)
        window.xdotool("keyup", options.key)
        time.sleep(0.5)
        window.quit()

    events = window.events()
    keys = [t for kind, t, _ in events if kind == "key"]
    if len(keys) < 3:
        sys.exit(f"held_arrow: the held key gave {len(keys)} codes; is the window focused?")
    # The steady part of the hold: from the typematic delay after the first code to the last.
    start, end = keys[0] + REPEAT_DELAY_MS, keys[-1]
    span_s = (end - start) / 1000.0
    if span_s <= 0.5:
        sys.exit("held_arrow: the hold was too short; give --seconds 2 or more")
    frames = [(t, g) for kind, t, g in events if kind == "frame" and start <= t <= end]
    repeats = [t for kind, t, _ in events if kind == "hostrepeat" and start <= t <= end]
    held_keys = [t for t in keys if start <= t <= end]
    changes = frames[-1][1] - frames[0][1] if len(frames) > 1 else 0
    frame_span_s = (frames[-1][0] - frames[0][0]) / 1000.0 if len(frames) > 1 else span_s

    print(f"talven {talven}, adapter {options.adapter}, key {options.key} held "
          f"{options.seconds:.1f} s; measured over {span_s:.2f} s after the typematic delay")
    if xset is not None:
        print("X server:", xset)
    print(f"frames/s          {len(frames) / span_s:7.1f}")
    print(f"keys/s            {len(held_keys) / span_s:7.1f}")
    print(f"host repeats/s    {len(repeats) / span_s:7.1f}")
    print(f"screen changes/s  {changes / frame_span_s:7.1f}")
    if len(frames) > 1:
        print(f"new per frame     {changes / (len(frames) - 1):7.2f}")
    window.remove()


if __name__ == "__main__":
    main()
