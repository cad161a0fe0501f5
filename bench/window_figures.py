#!/usr/bin/python3
"""Figures of the windowed game, taken from outside the process.

    window_figures.py BUILD_DIR start|idle-menu|idle-game|table

  start      seconds from launch until the first frame is on screen (the
             language chooser's "English" button shows its colour)
  idle-menu  share of one core used while the menu sits idle (15 fps),
             counted by perf stat when it is installed (else clock ticks)
  idle-game  the same at a table waiting for the human's first move, once
             the deal and the cut of the wild joker are over (15 s)
  table      peak resident memory (MB) and the most threads seen, from start
             through the menu to a 4-seat table

Needs DISPLAY (an Xvfb screen of 1280x720 without a window manager, so the
window opens at the top-left corner). Each run uses a fresh data folder, and
the game's probe goes to a closed loopback port. A build whose program lacks
an option or setting a figure uses, or a run that ends in failure or shows no
frame, stops this with the reason and exit status 1 (never a made-up figure).
Prints one number (or "MB threads") on stdout.
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ENGLISH_BUTTON = (500, 340)  # inside the first-start language chooser

# What every run passes to the program (options, and settings read from the
# environment), and what only some figures add.
NEEDED = ["--data-dir", "--seed", "--input-script", "RUMMY_PROBE_URL", "RUMMY_LINK_OPENER", "RUMMY_UNDER_TEST"]
NEEDED_BY = {"idle-game": ["--scene", "--seats"]}


def fail(why):
    sys.exit(f"window_figures: {why}")


def check_build(build, what):
    """Stops unless the build's program names every option and setting the figure uses in its --help."""
    exe = os.path.join(build, "rummy")
    if not os.access(exe, os.X_OK):
        fail(f"{exe} is missing (build it first)")
    env = dict(os.environ, RUMMY_UNDER_TEST="1", RUMMY_PROBE_URL="http://127.0.0.1:9/", SDL_AUDIODRIVER="dummy")
    try:
        r = subprocess.run([exe, "--help"], capture_output=True, text=True, timeout=30, env=env)
    except (OSError, subprocess.TimeoutExpired) as e:
        fail(f"{exe} --help did not answer: {e}")
    text = r.stdout + r.stderr
    missing = [n for n in NEEDED + NEEDED_BY.get(what, [])
               if not re.search(r"(?<![\w-])" + re.escape(n) + r"(?![\w-])", text)]
    if missing:
        fail(f"{exe} lacks {', '.join(missing)}, which the '{what}' figure uses; measure a build that has "
             f"{'it' if len(missing) == 1 else 'them'}")


def check_run(p, what):
    """Stops when the program ended with a failure."""
    if p.returncode not in (None, 0):
        fail(f"the program of the '{what}' figure ended with exit status {p.returncode}; no figure")


class Screen:
    """Reads single pixels of the X screen through Xlib."""

    def __init__(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x = x
        self.d = x.XOpenDisplay(None)
        if not self.d:
            sys.exit("window_figures: no X display (set DISPLAY)")
        self.root = x.XDefaultRootWindow(self.d)

    def pixel(self, px, py):
        im = self.x.XGetImage(self.d, self.root, px, py, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        v = self.x.XGetPixel(im, 0, 0)
        self.x.XDestroyImage(im)
        return (v >> 16) & 255, (v >> 8) & 255, v & 255


def launch(build, args, script_lines):
    data = tempfile.mkdtemp(prefix="rummy-fig-")
    script = os.path.join(data, "input.txt")
    with open(script, "w") as f:
        f.write("\n".join(script_lines) + "\n")
    # A tool's run: links go to a recorder, the probe to a closed local port.
    env = dict(os.environ, SDL_RENDER_DRIVER=os.environ.get("SDL_RENDER_DRIVER", ""), SDL_AUDIODRIVER="dummy",
               RUMMY_UNDER_TEST="1", RUMMY_LINK_OPENER="record:" + os.path.join(data, "links"),
               RUMMY_PROBE_URL="http://127.0.0.1:9/")
    if not env["SDL_RENDER_DRIVER"]:
        del env["SDL_RENDER_DRIVER"]  # the program chooses, as a user's would
    p = subprocess.Popen([os.path.join(build, "rummy"), "--data-dir", data, "--seed", "7",
                          "--input-script", script] + args, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return p, data


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status(pid):
    out = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                k, _, v = line.partition(":")
                out[k] = v.strip()
    except FileNotFoundError:
        pass
    return out


def blank_screen(screen):
    # A previous window may still be going away.
    for _ in range(200):
        if screen.pixel(*ENGLISH_BUTTON) == (0, 0, 0):
            return
        time.sleep(0.02)


def start_time(build):
    screen = Screen()
    blank_screen(screen)
    t0 = time.monotonic()
    p, data = launch(build, [], ["AT 6 quit"])
    try:
        while p.poll() is None and time.monotonic() - t0 < 10:
            r, g, b = screen.pixel(*ENGLISH_BUTTON)
            if b > 150 and r < 120:
                return time.monotonic() - t0
            time.sleep(0.002)
        check_run(p, "start")
        fail("no frame of the language chooser on screen within 10 s; no figure")
    finally:
        p.wait()
        shutil.rmtree(data, ignore_errors=True)


def perf_cpu_seconds(pid, span):
    # CPU time of every thread over the span, to the nanosecond (threads
    # started meanwhile included); None without a usable perf.
    if not shutil.which("perf"):
        return None
    r = subprocess.run(["perf", "stat", "-x,", "-e", "task-clock", "-p", str(pid), "--", "sleep", str(span)],
                       capture_output=True, text=True)
    for line in r.stderr.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2].startswith("task-clock"):
            try:
                return float(fields[0]) / 1000.0
            except ValueError:
                return None
    return None


def idle(build, game, settle=6.0, span=30.0):
    if game:
        args, lines = ["--scene", "Game", "--seats", "4"], []
    else:
        args, lines = [], ["AT 1 click 640 340"]  # English, then the menu stays untouched
    lines.append(f"AT {settle + span + 2:.1f} quit")
    p, data = launch(build, args, lines)
    try:
        time.sleep(settle)
        # The clock-tick counts of /proc are a tick (1/100 s) coarse: a 30 s
        # span at 0.3 % is nine ticks. perf counts exactly where it can.
        if p.poll() is not None:
            check_run(p, "idle")
            fail("the program ended before the idle span began; no figure")
        c0, t0 = cpu_seconds(p.pid), time.monotonic()
        exact = perf_cpu_seconds(p.pid, span)
        if p.poll() is not None:
            check_run(p, "idle")
            fail("the program ended during the idle span; no figure")
        if exact is not None:
            return 100.0 * exact / span
        time.sleep(max(0.0, span - (time.monotonic() - t0)))
        c1, t1 = cpu_seconds(p.pid), time.monotonic()
        return 100.0 * (c1 - c0) / (t1 - t0)
    finally:
        p.wait()
        shutil.rmtree(data, ignore_errors=True)


def table(build):
    # English, then "Play" on the 4-seat table; the table deals and waits.
    p, data = launch(build, [], ["AT 1 click 640 340", "AT 3 click 980 408", "AT 9 quit"])
    peak_kb, threads = 0, 0
    try:
        while p.poll() is None:
            s = status(p.pid)
            if "VmHWM" in s:
                peak_kb = max(peak_kb, int(s["VmHWM"].split()[0]))
                threads = max(threads, int(s["Threads"]))
            time.sleep(0.05)
        check_run(p, "table")
        if peak_kb == 0:
            fail("the program ended before its memory could be read; no figure")
        return f"{peak_kb / 1024:.0f} MB {threads}"
    finally:
        p.wait()
        shutil.rmtree(data, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, what = sys.argv[1], sys.argv[2]
    if what not in ("start", "idle-menu", "idle-game", "table"):
        sys.exit(__doc__)
    check_build(build, what)
    if what == "start":
        print(f"{start_time(build) * 1000:.0f}")
    elif what == "idle-menu":
        print(f"{idle(build, False):.3f}")
    elif what == "idle-game":
        print(f"{idle(build, True, settle=15.0):.3f}")
    elif what == "table":
        print(table(build))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
