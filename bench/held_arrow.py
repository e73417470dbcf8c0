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
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The typematic delay of the front-end (sdl_frontend.cpp): repeats start this long after the
# key goes down.
REPEAT_DELAY_MS = 500.0


def find_talven(explicit):
    if explicit:
        return explicit
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for build in ("/work/build-display-bench", os.path.join(root, "build", "bench"),
                  os.path.join(root, "build", "release"), os.path.join(root, "build", "dev")):
        candidate = os.path.join(build, "talven")
        if os.access(candidate, os.X_OK):
            return candidate
    sys.exit("held_arrow: no talven binary found; give --talven PATH")


def free_display():
    for n in range(91, 140):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    sys.exit("held_arrow: no free X display number")


def run(env, *args, timeout=10):
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=timeout)


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    sys.exit(f"held_arrow: {what} did not happen within {seconds} s")


def read_log(path):
    events = []
    with open(path) as log:
        for line in log:
            parts = line.split()
            if len(parts) == 3:
                events.append((parts[0], float(parts[1]), int(parts[2])))
    return events


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--talven")
    parser.add_argument("--key", default="Down")
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--adapter", default="vga")
    options = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"held_arrow: {tool} is not installed (scripts/setup installs it)")
    talven = find_talven(options.talven)

    work = tempfile.mkdtemp(prefix="held_arrow.")
    display = free_display()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    log_path = os.path.join(work, "frames.log")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = None
    try:
        wait_for(lambda: run(env, "xdotool", "getdisplaygeometry").returncode == 0, 10,
                 "the X server start")
        xset = run(env, "xset", "q") if shutil.which("xset") else None
        program = subprocess.Popen([talven, "--drive", f"C={work}", "--adapter", options.adapter],
                                   cwd=work, env=dict(env, TALVEN_FRAME_LOG=log_path),
                                   stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(work, "talven.err"), "w"))
        window = []

        def found():
            result = run(env, "xdotool", "search", "--onlyvisible", "--name", "^TALVEN$")
            window[:] = result.stdout.split()
            return bool(window)

        wait_for(lambda: found() or program.poll() is not None, 15, "the TALVEN window")
        if not window:
            with open(os.path.join(work, "talven.err")) as err:
                sys.exit(f"held_arrow: talven ended before its window showed: {err.read()}")
        run(env, "xdotool", "windowfocus", "--sync", window[0])
        time.sleep(1.0)
        run(env, "xdotool", "key", "Escape")  # the root menu gives way to view mode
        time.sleep(1.0)
        run(env, "xdotool", "keydown", options.key)
        time.sleep(options.seconds)
        run(env, "xdotool", "keyup", options.key)
        time.sleep(0.5)
        run(env, "xdotool", "key", "alt+q")
        program.wait(timeout=15)
    finally:
        if program is not None and program.poll() is None:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
        xvfb.terminate()
        xvfb.wait(timeout=10)

    events = read_log(log_path)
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
        for line in xset.stdout.splitlines():
            if "repeat delay" in line:
                print("X server:", " ".join(line.split()))
    print(f"frames/s          {len(frames) / span_s:7.1f}")
    print(f"keys/s            {len(held_keys) / span_s:7.1f}")
    print(f"host repeats/s    {len(repeats) / span_s:7.1f}")
    print(f"screen changes/s  {changes / frame_span_s:7.1f}")
    if len(frames) > 1:
        print(f"new per frame     {changes / (len(frames) - 1):7.2f}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
