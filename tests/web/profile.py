"""Where a page frame goes: Chromium's sampling profiler over the DevTools
protocol while the page plays the range script of figures.py (or sits on the
menu), summed by what the time was spent on.

    GE_WEB_FUNCTION_NAMES=ON scripts/web.sh     # a site whose wasm has names
    GUNSIM_WEB_SITE=build-web/site /usr/bin/python3 tests/web/profile.py [--menu] [--top N] [--scale N]

Prints milliseconds per game frame for each part (a sample counts towards
the first part in PARTS that a function on its stack belongs to), then the functions with
the most time of their own. A measuring script, not a test: the sampler
slows the page a little, and the shares depend on the machine.
"""

import argparse
import collections
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import browser  # noqa: E402
import figures  # noqa: E402

# In this order: presenting happens inside the renderer's end of frame.
PARTS = [
    ("presenting (the canvas's byte order, putImageData)", ("Emscripten_PresentPending", "putImageData")),
    ("drawing (the renderer's calls and the frame's replay)", ("ge::SdlRenderer::", "ge::WindowRenderer::",
                                                                "ge::FrameRecord::replay")),
    ("the event log's console lines", ("gunsim::EventLog::", "print")),
    ("the rest of the game frame", ("gunsim::WebHost::animationFrame",)),
]


def profile(menu, scale=1):
    with open(os.path.join(figures.SITE, "scripts", "figures-range.script"), "w", encoding="utf-8") as f:
        f.write(figures.RANGE_SCRIPT)
    with browser.serve(figures.SITE) as base:
        b = browser.Browser(scale=scale)
        try:
            page = b.new_page()
            page.send("Profiler.enable")
            page.send("Profiler.setSamplingInterval", interval=200)
            if menu:
                page.navigate(base + "index.html")
                page.wait_for(lambda: page.evaluate("window.gunsimTimes && window.gunsimTimes.menu !== undefined"),
                              60, "the menu")
                page.pump(1.0)
                start = page.evaluate("Module.gunsimFrames")
                page.send("Profiler.start")
                page.pump(3.0)
            else:
                page.navigate(base + "index.html?script=scripts/figures-range.script&seed=1")
                page.wait_for(lambda: page.evaluate("typeof Module !== 'undefined' && Module.gunsimFrames >= 60"),
                              60, "the gun's screen")
                start = page.evaluate("Module.gunsimFrames")
                page.send("Profiler.start")
                page.wait_for(lambda: page.evaluate("window.gunsimDone === true"), 300, "the range script's end")
            result = page.send("Profiler.stop")["profile"]
            frames = page.evaluate("Module.gunsimFrames") - start
        finally:
            b.close()
    return result, frames


def stacks(result):
    """(sample's milliseconds, its stack's function names innermost first)."""
    nodes = {n["id"]: n for n in result["nodes"]}
    parent = {child: n["id"] for n in result["nodes"] for child in n.get("children", [])}
    for sample, delta in zip(result["samples"], result["timeDeltas"]):
        names, node = [], sample
        while node is not None:
            names.append(nodes[node]["callFrame"]["functionName"] or "(anonymous)")
            node = parent.get(node)
        yield delta / 1000, names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--menu", action="store_true", help="the menu at rest instead of the range")
    parser.add_argument("--top", type=int, default=20)
    parser.add_argument("--scale", type=int, default=1, help="the page's device pixel ratio")
    args = parser.parse_args()
    result, frames = profile(args.menu, args.scale)
    parts = collections.Counter()
    own = collections.Counter()
    for ms, names in stacks(result):
        own[names[0]] += ms
        part = next((label for label, marks in PARTS for name in names if name.startswith(marks)), None)
        parts[part or ("idle" if names[0] == "(idle)" else "the browser's own work")] += ms
    if not any(name.startswith("ge::") for name in own):
        print("profile.py: the site's wasm has no function names; build it with GE_WEB_FUNCTION_NAMES=ON",
              file=sys.stderr)
    print("%d game frames; milliseconds a frame:" % frames)
    for label, ms in parts.most_common():
        print("  %6.3f  %s" % (ms / frames, label))
    print("most time of their own, milliseconds a frame:")
    for name, ms in own.most_common(args.top):
        print("  %6.3f  %s" % (ms / frames, name[:100]))


if __name__ == "__main__":
    main()
