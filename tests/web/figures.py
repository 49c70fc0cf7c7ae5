"""Measures the browser build; prints one line per figure, with its budget.

    GUNSIM_WEB_SITE=build-web/site GUNSIM=build-web/native/bin/gunsim \\
        /usr/bin/python3 tests/web/figures.py [--runs N]

- the site's transfer size, each file gzip-compressed as a static host
  would serve it (budget 6.5 MB);
- from navigation to the preload screen's first frame (1.5 s) and to the
  category menu (3 s), served from 127.0.0.1, the median of N fresh loads;
- a drawn frame of a range: the page playing a scripted range at full speed
  against the desktop host's off-screen backend playing the same script, in
  this same run, the median ratio of N pairs (budget 2x); the page's frame is
  the whole of it (script step, update, drawing, the canvas's putImageData,
  the event log's console lines), the native one the same without
  presenting (its event log goes to a file);
- frames a second on the menu (60), from the page's animation frames, and
  how many animation frames ran no game frame or more than one.

--cpus FIRST-LAST pins this script, the browser and the native runs to the
same processors. --scale N opens the page at a device pixel ratio of N (a
canvas of N x N as many pixels as its 1280x720 points) and runs the native
host at the size of that canvas, its taps at the same places of the game.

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


def range_script(scale=1):
    """The range played at full speed, a tap every ten frames; its taps are
    in pixels of a window `scale` times 1280x720."""
    return "gun 04:01\nwait 30\n" + ("tap %d %d\nwait 9\n" % (700 * scale, 300 * scale)) * ((RANGE_FRAMES - 30) // 10)


RANGE_SCRIPT = range_script()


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


# Installed before the page's own scripts: each animation frame's start and
# end (performance.now, the end after the microtasks its work queued), its
# time stamp and the game frames it ran, so that
# the page's own idle time between animation frames is left out and the
# pacing can be read.
ANIMATION_FRAME_LOG = """
window.gunsimAnimationFrames = [];
(function () {
  var request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (callback) {
    return request(function (stamp) {
      var start = performance.now();
      var before = (window.Module && Module.gunsimFrames) || 0;
      callback(stamp);
      var ran = ((window.Module && Module.gunsimFrames) || 0) - before;
      // After the microtasks the frames queued (the canvas gets its picture in one).
      Promise.resolve().then(function () {
        window.gunsimAnimationFrames.push([start, performance.now(), stamp, ran]);
      });
    });
  };
})();
"""


def by_animation_frame(log):
    """The log's callbacks taken together per animation frame (their one time
    stamp): the page's own look at the pixel ratio runs in each beside the
    game's. Each entry's end is its start plus all its callbacks' work."""
    frames = {}
    for start, end, stamp, ran in log:
        first, work, _, frames_ran = frames.get(stamp, (start, 0.0, stamp, 0))
        frames[stamp] = (min(first, start), work + end - start, stamp, frames_ran + ran)
    return [(start, start + work, stamp, ran) for start, work, stamp, ran in sorted(frames.values(), key=lambda e: e[2])]


def page_with_frame_log(b):
    page = b.new_page()
    page.send("Page.addScriptToEvaluateOnNewDocument", source=ANIMATION_FRAME_LOG)
    return page


def menu_pacing(base):
    """Over three seconds on the menu: game frames a second, animation frames
    a second, and how many animation frames ran no game frame or more than one."""
    b = browser.Browser()
    try:
        page = page_with_frame_log(b)
        page.navigate(base + "index.html")
        page.wait_for(lambda: page.evaluate("window.gunsimTimes && window.gunsimTimes.menu !== undefined"), 60,
                      "the menu")
        page.pump(1.0)
        page.evaluate("window.gunsimAnimationFrames.length = 0")
        page.pump(3.0)
        log = by_animation_frame(page.evaluate("window.gunsimAnimationFrames"))
    finally:
        b.close()
    span = (log[-1][2] - log[0][2]) / 1000
    frames = sum(f for _, _, _, f in log[1:])
    return {
        "game": frames / span,
        "animation": (len(log) - 1) / span,
        "none": sum(1 for entry in log[1:] if entry[3] == 0),
        "several": sum(1 for entry in log[1:] if entry[3] > 1),
        "busy": statistics.median(end - start for start, end, _, _ in log),
    }


def web_range_frame(base, scale=1):
    """Milliseconds a frame of the scripted range takes in the page: the time
    inside the animation frames that ran frames (a scripted run plays as many
    as fit in a slice of each), over the frames they ran, the first 60 (the
    gun's screen opening) left out."""
    with open(os.path.join(SITE, "scripts", "figures-range.script"), "w", encoding="utf-8") as f:
        f.write(RANGE_SCRIPT)
    b = browser.Browser(scale=scale)
    try:
        page = page_with_frame_log(b)
        page.navigate(base + "index.html?script=scripts/figures-range.script&seed=1")
        page.wait_for(lambda: page.evaluate("window.gunsimDone === true"), 300, "the range script's end")
        log = by_animation_frame(page.evaluate("window.gunsimAnimationFrames"))
    finally:
        b.close()
    busy, frames, seen = 0.0, 0, 0
    for start, end, _, ran in log:
        seen += ran
        if seen > 60 and ran > 0:
            busy += end - start
            frames += ran
    return busy / frames


def native_range_frame(scale=1):
    """The same script headless (off-screen backend, its event log written to
    a file as the page writes it to the console), timed at two lengths: the
    difference leaves the launch out."""
    with tempfile.TemporaryDirectory(prefix="gunsim-figures-") as work:
        return timed_native_range_frame(work, scale)


def timed_native_range_frame(work, scale):
    script = os.path.join(work, "range.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(range_script(scale))

    def timed(frames):
        start = time.monotonic()
        subprocess.run([GUNSIM, "--headless", "--script", script, "--assets", PACKED, "--random-seed", "1",
                        "--size", "%dx%d" % (1280 * scale, 720 * scale), "--data-dir", tempfile.mkdtemp(dir=work), "--frames", str(frames),
                        "--event-log", os.path.join(work, "events.jsonl")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.monotonic() - start
    short = min(timed(60) for _ in range(3))
    full = min(timed(RANGE_FRAMES) for _ in range(3))
    return (full - short) * 1000 / (RANGE_FRAMES - 60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpus", help="the processors this script and all it starts run on, e.g. 11-14")
    parser.add_argument("--scale", type=int, default=1, help="the page's device pixel ratio; the native size to match")
    parser.add_argument("--range-only", action="store_true", help="the range frame alone")
    args = parser.parse_args()
    if args.cpus:
        first, _, last = args.cpus.partition("-")
        os.sched_setaffinity(0, range(int(first), int(last or first) + 1))
    print("on %d processors, load %.1f, device pixel ratio %d" % (len(os.sched_getaffinity(0)), os.getloadavg()[0],
                                                                    args.scale))
    if not args.range_only:
        size = transfer_size()
        print("site transfer size, gzip: %.2f MB (budget 6.5 MB)" % (size / 1e6))
    with browser.serve(SITE) as base:
        if not args.range_only:
            first, menu = load_times(base, args.runs)
            print("navigation to the preload's first frame: %.2f s (budget 1.5 s), median of %d" % (first, args.runs))
            print("navigation to the menu: %.2f s (budget 3 s), median of %d" % (menu, args.runs))
        ratios = []
        for _ in range(args.runs):
            web, native = web_range_frame(base, args.scale), native_range_frame(args.scale)
            ratios.append((web / native, web, native))
            print("  a range frame: page %.2f ms, native off-screen %.2f ms: %.2fx" % (web, native, web / native))
        ratio, web, native = sorted(ratios)[len(ratios) // 2]
        print("a range frame: page %.2f ms, native off-screen %.2f ms: %.2fx (budget 2x), median of %d"
              % (web, native, ratio, args.runs))
        if args.range_only:
            return
        pacing = menu_pacing(base)
        print("menu: %.1f frames a second (budget 60); %.1f animation frames a second, %d ran no frame, "
              "%d more than one; an animation frame's median work %.2f ms"
              % (pacing["game"], pacing["animation"], pacing["none"], pacing["several"], pacing["busy"]))


if __name__ == "__main__":
    main()
