#!/usr/bin/env python3
"""How soon a typed key shows in the real SDL window, against the frame interval.

Starts an X server of its own (Xvfb), runs talven in it with TALVEN_FRAME_LOG set, goes to
view mode (Esc at the root menu), enters TYPE with Alt-T and types letters one at a time with
a pause after each, then leaves with Esc and Alt-Q. For each letter the front-end's log gives
the time its code went into the PC's keyboard buffer ("typed") and the time of the first frame
taken after it (frames are taken only when the screen changed, so that frame is the one that
shows the letter as long as the screen keeps still between keys: the script checks it). It
prints the latencies in milliseconds, and how many letters showed in the first frame due after
them: frames keep a cadence of 60 a second, so the frames due after a key lie whole intervals
after the last frame taken before it.

Usage: bench/typing_latency.py [--talven PATH] [--keys 40] [--pause 0.15] [--adapter vga]
Not part of scripts/test: it needs Xvfb and xdotool (scripts/setup installs them).
"""

import argparse
import math
import statistics
import sys
import time

from sdl_window import Window, find_talven

FRAME_MS = 1000.0 / 60.0  # the front-end's frame interval (sdl_frontend.cpp)
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--talven")
    parser.add_argument("--keys", type=int, default=40)
    parser.add_argument("--pause", type=float, default=0.15)
    parser.add_argument("--adapter", default="vga")
    options = parser.parse_args()
    talven = find_talven(options.talven, "typing_latency")

    with Window(talven, options.adapter, "typing_latency") as window:
        window.xdotool("key", "Escape")  # the root menu gives way to view mode
        time.sleep(1.0)
        window.xdotool("key", "alt+t")
        time.sleep(1.0)
        for i in range(options.keys):
            window.xdotool("key", LETTERS[i % len(LETTERS)])
            time.sleep(options.pause)
        window.xdotool("key", "Escape")
        time.sleep(0.5)
        window.quit()

    events = window.events()
    letter_codes = {ord(c) for c in LETTERS}
    typed = [t for kind, t, code in events if kind == "typed" and (code & 0xFF) in letter_codes]
    frames = [t for kind, t, _ in events if kind == "frame"]
    if len(typed) < options.keys:
        sys.exit(f"typing_latency: {len(typed)} of {options.keys} letters reached the PC; "
                 "is the window focused?")
    latencies = []
    first_due = 0
    missed = []
    unsettled = 0
    for n, at in enumerate(typed):
        following = [f for f in frames if f >= at]
        before = [f for f in frames if f < at]
        if not following or not before:
            sys.exit("typing_latency: a letter was never shown")
        latencies.append(following[0] - at)
        # The frames due after the key, counted in intervals from the last frame before it.
        due = math.ceil((at - before[-1]) / FRAME_MS)
        if round((following[0] - before[-1]) / FRAME_MS) <= due:
            first_due += 1
        else:
            # How long before that frame was due the key came: a key that comes too close to it
            # for the PC to take it and draw has to wait for the next frame.
            missed.append(before[-1] + due * FRAME_MS - at)
        # Between this letter's frame and the next letter the screen must keep still, or the
        # frames after a key would not be the key's.
        until = typed[n + 1] if n + 1 < len(typed) else at + options.pause * 1000.0
        unsettled += sum(1 for f in following[1:] if f < until and f - following[0] > FRAME_MS)

    print(f"talven {talven}, adapter {options.adapter}: {len(latencies)} letters typed in TYPE, "
          f"{options.pause:.2f} s apart")
    print(f"key to frame ms   median {statistics.median(latencies):6.2f}   "
          f"max {max(latencies):6.2f}")
    within = sum(1 for v in latencies if v <= FRAME_MS)
    print(f"within {FRAME_MS:.2f} ms  {within} of {len(latencies)}")
    print(f"shown in the first frame due after the key  {first_due} of {len(latencies)}")
    if missed:
        print("the others came this long (ms) before the frame they missed was due: "
              + ", ".join(f"{v:.2f}" for v in sorted(missed)))
    print(f"frames between keys not from a key: {unsettled}"
          + ("" if unsettled == 0 else "  (the screen moved on its own: figures are not sound)"))
    window.remove()


if __name__ == "__main__":
    main()
