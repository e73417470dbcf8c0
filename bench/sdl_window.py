"""Driving talven's real SDL window under an X server of its own, for the window benchmarks.

Window starts Xvfb, runs talven in it with TALVEN_FRAME_LOG set and finds its window; keys go
in through xdotool. The front-end's log has one line per event, "what ms value": "frame" with
the screen's change count for each frame taken, "key" for each keypad code pushed (the held
key), "typed" for every other key code and "hostrepeat" for the X server's unused repeats.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def find_talven(explicit, who):
    if explicit:
        return os.path.abspath(explicit)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for build in (os.path.join(root, "build", "bench"), os.path.join(root, "build", "release"),
                  os.path.join(root, "build", "dev")):
        candidate = os.path.join(build, "talven")
        if os.access(candidate, os.X_OK):
            return candidate
    sys.exit(f"{who}: no talven binary found; give --talven PATH")


def free_display(who):
    for n in range(91, 140):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    sys.exit(f"{who}: no free X display number")


def run(env, *args, timeout=10):
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=timeout)


def wait_for(predicate, seconds, what, who):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    sys.exit(f"{who}: {what} did not happen within {seconds} s")


def read_log(path):
    events = []
    with open(path) as log:
        for line in log:
            parts = line.split()
            if len(parts) == 3:
                events.append((parts[0], float(parts[1]), int(parts[2])))
    return events


class Window:
    """talven in a fresh X server; use as a context manager, then read events()."""

    def __init__(self, talven, adapter, who):
        for tool in ("Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                sys.exit(f"{who}: {tool} is not installed (scripts/setup installs it)")
        self.who = who
        self.talven = talven
        self.adapter = adapter
        self.work = tempfile.mkdtemp(prefix=f"{who}.")
        self.log_path = os.path.join(self.work, "frames.log")
        display = free_display(who)
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.xvfb = subprocess.Popen(
            ["Xvfb", display, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.program = None

    def __enter__(self):
        who = self.who
        wait_for(lambda: run(self.env, "xdotool", "getdisplaygeometry").returncode == 0, 10,
                 "the X server start", who)
        self.program = subprocess.Popen(
            [self.talven, "--drive", f"C={self.work}", "--adapter", self.adapter],
            cwd=self.work, env=dict(self.env, TALVEN_FRAME_LOG=self.log_path),
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "talven.err"), "w"))
        window = []

        def found():
            result = run(self.env, "xdotool", "search", "--onlyvisible", "--name", "^TALVEN$")
            window[:] = result.stdout.split()
            return bool(window)

        wait_for(lambda: found() or self.program.poll() is not None, 15, "the TALVEN window",
                 who)
        if not window:
            with open(os.path.join(self.work, "talven.err")) as err:
                sys.exit(f"{who}: talven ended before its window showed: {err.read()}")
        self.xdotool("windowfocus", "--sync", window[0])
        time.sleep(1.0)
        return self

    def xdotool(self, *args):
        return run(self.env, "xdotool", *args)

    def xset_repeat(self):
        if shutil.which("xset") is None:
            return None
        for line in run(self.env, "xset", "q").stdout.splitlines():
            if "repeat delay" in line:
                return " ".join(line.split())
        return None

    def quit(self):
        """Alt-Q, and waits for talven to end."""
        self.xdotool("key", "alt+q")
        self.program.wait(timeout=15)

    def __exit__(self, *exc):
        if self.program is not None and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            self.program.wait(timeout=10)
        self.xvfb.terminate()
        self.xvfb.wait(timeout=10)
        return False

    def events(self):
        return read_log(self.log_path)

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)
