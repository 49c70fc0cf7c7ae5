"""Measures the browser build; prints one line per figure, with its budget.

    GUNSIM_WEB_SITE=build-web/site GUNSIM=build-web/native/bin/gunsim \\
        /usr/bin/python3 tests/web/figures.py [--runs N]

- the site's transfer size, each file gzip-compressed as a static host
  would serve it (budget 6.5 MB);
- from navigation to the preload screen's first frame (1.5 s) and to the
  category menu (3 s), served from 127.0.0.1, the median of N fresh loads;
- a drawn frame of a range: the page playing a scripted range at full speed
  against the desktop host's off-screen backend playing the same script, in
  this same run (budget 2x);
- frames a second on the menu, from the page's animation frames.

A measuring script, not a test: figures depend on the machine and its load.
"""

import argparse
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import browser  # noqa: E402

SITE = os.environ.get("GUNSIM_WEB_SITE", os.path.join(ROOT, "build-web", "site"))
GUNSIM = os.environ.get("GUNSIM", os.path.join(ROOT, "build-web", "native", "bin", "gunsim"))
PACKED = os.environ.get("GUNSIM_PACKED", os.path.join(os.path.dirname(os.path.dirname(GUNSIM)), "packed"))

RANGE_FRAMES = 600
RANGE_SCRIPT = "gun 04:01\nwait 30\n" + "tap 700 300\nwait 9\n" * ((RANGE_FRAMES - 30) // 10)


def transfer_size():
    total = 0
    for name in sorted(os.listdir(SITE)):
        path = os.path.join(SITE, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                total += len(gzip.compress(f.read(), compresslevel=9))
    return total


def load_times(base, runs):
    first, menu = [], []
    for _ in range(runs):
        b = browser.Browser()
        try:
            page = b.new_page()
            page.navigate(base + "index.html")
            page.wait_for(lambda: page.evaluate("window.gunsimTimes && window.gunsimTimes.menu !== undefined"),
                          60, "the menu")
            times = page.evaluate("window.gunsimTimes")
            first.append(times["firstFrame"] / 1000)
            menu.append(times["menu"] / 1000)
        finally:
            b.close()
    return statistics.median(first), statistics.median(menu)


def menu_fps(base):
    b = browser.Browser()
    try:
        page = b.new_page()
        page.navigate(base + "index.html")
        page.wait_for(lambda: page.evaluate("window.gunsimTimes && window.gunsimTimes.menu !== undefined"), 60,
                      "the menu")
        page.pump(1.0)
        start = page.evaluate("[Module.gunsimFrames, performance.now()]")
        page.pump(3.0)
        end = page.evaluate("[Module.gunsimFrames, performance.now()]")
        return (end[0] - start[0]) / ((end[1] - start[1]) / 1000)
    finally:
        b.close()


def web_range_frame(base):
    """Milliseconds a frame of the scripted range takes in the page, playing
    frames back to back: the median gap between consecutive frames of one
    slice (a slice's last frame and the browser's own work between slices
    are left out)."""
    with open(os.path.join(SITE, "scripts", "figures-range.script"), "w", encoding="utf-8") as f:
        f.write(RANGE_SCRIPT)
    b = browser.Browser()
    try:
        page = b.new_page()
        page.navigate(base + "index.html?script=scripts/figures-range.script&seed=1")
        page.wait_for(lambda: page.evaluate("typeof Module !== 'undefined' && Module.calledRun === true"), 60,
                      "the game's start")
        page.evaluate("Module.gunsimFrameTimes = []")
        page.wait_for(lambda: page.evaluate("window.gunsimDone === true"), 300, "the range script's end")
        stamps = page.evaluate("Module.gunsimFrameTimes")
    finally:
        b.close()
    gaps = [b - a for a, b in zip(stamps, stamps[1:])][60:]
    return statistics.median(gaps)


def native_range_frame():
    """The same script headless (off-screen backend), timed at two lengths:
    the difference leaves the launch out."""
    work = tempfile.mkdtemp(prefix="gunsim-figures-")
    script = os.path.join(work, "range.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(RANGE_SCRIPT)

    def timed(frames):
        start = time.monotonic()
        subprocess.run([GUNSIM, "--headless", "--script", script, "--assets", PACKED, "--random-seed", "1",
                        "--data-dir", tempfile.mkdtemp(dir=work), "--frames", str(frames)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.monotonic() - start
    short = min(timed(60) for _ in range(3))
    full = min(timed(RANGE_FRAMES) for _ in range(3))
    return (full - short) * 1000 / (RANGE_FRAMES - 60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    size = transfer_size()
    print("site transfer size, gzip: %.2f MB (budget 6.5 MB)" % (size / 1e6))
    with browser.serve(SITE) as base:
        first, menu = load_times(base, args.runs)
        print("navigation to the preload's first frame: %.2f s (budget 1.5 s), median of %d" % (first, args.runs))
        print("navigation to the menu: %.2f s (budget 3 s), median of %d" % (menu, args.runs))
        web = web_range_frame(base)
        native = native_range_frame()
        print("a range frame: page %.2f ms, native off-screen %.2f ms: %.2fx (budget 2x)" % (web, native, web / native))
        print("menu: %.1f frames a second (budget 60)" % menu_fps(base))


if __name__ == "__main__":
    main()
