"""The real window on a virtual X display, driven by real X input events: the
window resized after it opened, and a window asked larger than the display.

Needs Xvfb and xdotool (scripts/install-deps.sh installs them). Where no X
server can start, every case is skipped with a message. Xvfb picks a free
display number itself (e2elib.VirtualDisplay).

The cards are clicked where the menu's own dump-tree says they are drawn,
mapped into the window by the fit a player sees (the whole design, aspect
kept, centred), so a click that opens another card, or none, fails here.
"""

import json
import os
import subprocess
import sys
import time
import unittest

import e2elib
import replay

SCREEN = e2elib.X_SCREEN
MENU_WAIT = 60          # seconds: a sanitizer build on a busy machine is slow
MENU_DUMPS = 20         # the tree dumped every 30 frames from the 40th
CATEGORIES = {"btn_type_03": 2, "btn_type_08": 7}  # SHOTGUNS, EXPLOSIVES -> gunType


class LiveLog:
    """The event log of a running gunsim, read as it grows (whole lines only)."""

    def __init__(self, path):
        self.path, self.events, self._offset = path, [], 0

    def poll(self):
        if not os.path.exists(self.path):
            return self.events
        with open(self.path, encoding="utf-8") as f:
            f.seek(self._offset)
            chunk = f.read()
        complete = chunk[:chunk.rfind("\n") + 1]
        self._offset += len(complete.encode("utf-8"))
        self.events += [json.loads(line) for line in complete.splitlines() if line.strip()]
        return self.events

    def wait_for(self, predicate, what, timeout=MENU_WAIT):
        e2elib.wait_for(lambda: any(predicate(e) for e in self.poll()), timeout, what)
        return next(e for e in self.events if predicate(e))


def is_scene(top, action):
    return lambda e: e["type"] == "scene" and e["top"] == top and e["action"] == action


class WindowCase(unittest.TestCase):
    display = e2elib.VirtualDisplay()

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        why = cls.display.start()
        if why:
            raise unittest.SkipTest(why)

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()

    def open_window(self, name, size, extra=()):
        """gunsim in a window of `size` (as asked), which dumps the menu's tree
        once it shows; returns the window id.

        A window plays on real clocks: the menu comes when the preload's
        pictures are decoded, which a loaded machine can put well past the
        40th frame. The script dumps the tree every half second for ten
        seconds, and the first dump of the menu is the one used."""
        work = self.work = e2elib.work_dir("window-" + name)
        script = os.path.join(work, "menu.script")
        with open(script, "w", encoding="utf-8") as f:
            f.write("wait 40\n" + "dump-tree\nwait 30\n" * MENU_DUMPS)
        self.log = LiveLog(os.path.join(work, "events.jsonl"))
        args = e2elib.EMULATOR + [e2elib.GUNSIM, "--size", f"{size[0]}x{size[1]}", "--script", script,
                "--data-dir", os.path.join(work, "data"), "--assets", e2elib.ASSETS,
                "--event-log", self.log.path, *extra]
        env = dict(os.environ, DISPLAY=self.display.name, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                     start_new_session=True)
        self.addCleanup(self.close)
        # the new-player layer comes after every card in the menu's dump
        shown = self.log.wait_for(lambda e: e["type"] == "node" and e["member"] == "layer_new_player",
                                  "the menu's dump-tree")
        self.menu = e2elib.Tree([e for e in self.log.events if e["type"] == "node" and e["frame"] == shown["frame"]])
        self.assertEqual(self.menu.screen(), "ChooseGunType")
        # by process: xdotool's --name misses the title SDL sets as UTF-8
        return self.display.xdotool("search", "--sync", "--onlyvisible", "--pid", self.proc.pid).split()[0]

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        _, err = self.proc.communicate(timeout=60)
        mark = next((line for line in err.splitlines() if any(m in line for m in e2elib.SANITIZER_MARKS)), None)
        self.assertIsNone(mark, err)

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        values = dict(line.split("=", 1) for line in
                      self.display.xdotool("getwindowgeometry", "--shell", window).split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def resize(self, window, width, height):
        self.display.xdotool("windowsize", "--sync", window, width, height)
        e2elib.wait_for(lambda: self.geometry(window)[2:] == (width, height), 10, f"a {width}x{height} window")
        time.sleep(0.3)  # the resize reaches the game between frames

    def click_member(self, window, member, design):
        """Clicks where `member` of the menu is drawn in a window of its present
        size, the design area being `design` (width, height) points."""
        _, _, width, height = self.geometry(window)
        x, y, w, h = self.menu.member(member)["box"]
        scale = min(width / design[0], height / design[1])
        left, top = (width - design[0] * scale) / 2, (height - design[1] * scale) / 2
        at = (round(left + (x + w / 2) * scale), round(top + (design[1] - (y + h / 2)) * scale))
        self.display.xdotool("mousemove", "--window", window, *at)
        self.display.xdotool("mousedown", 1)
        time.sleep(0.1)
        self.display.xdotool("mouseup", 1)
        return at

    def assert_opens(self, window, member, design):
        before = len(self.log.poll())
        at = self.click_member(window, member, design)
        wanted = f"gunType={CATEGORIES[member]}"
        chosen = self.log.wait_for(
            lambda e: e in self.log.events[before:] and e["type"] == "analytics" and e["event"] == "typeSelected",
            f"a category chosen by the click at {at}", timeout=20)
        self.assertEqual(f"{chosen['key']}={chosen['value']}", wanted, f"{member} clicked at {at}")
        # back to the menu for the next click
        self.log.wait_for(lambda e: e in self.log.events[before:] and is_scene("SelectGun", "push")(e), "the browser")
        self.display.xdotool("key", "--window", window, "Escape")
        self.log.wait_for(lambda e: e in self.log.events[before:] and is_scene("ChooseGunType", "pop")(e),
                          "the menu again")


class Window(WindowCase):
    def test_a_click_opens_the_card_under_it_after_the_window_is_resized(self):
        window = self.open_window("resized", (1280, 720))
        for size, member in (((960, 540), "btn_type_03"), ((1600, 900), "btn_type_08"),
                             ((1000, 700), "btn_type_03"), ((1280, 720), "btn_type_08")):
            with self.subTest(size=size, member=member):
                self.resize(window, *size)
                self.assert_opens(window, member, (1280, 720))

    def test_a_window_larger_than_the_display_opens_scaled_down_to_fit(self):
        window = self.open_window("oversized", (2400, 1080))
        x, y, width, height = self.geometry(window)
        self.assertEqual((width, height), (1280, 576))
        self.assertTrue(0 <= x and 0 <= y and x + width <= SCREEN[0] and y + height <= SCREEN[1], (x, y))
        logged = [e["text"] for e in self.log.events if e["type"] == "machine" and "does not fit" in e["text"]]
        self.assertEqual(logged, ["RENDER: a 2400x1080 window does not fit the 1280x800 display: "
                                  "opened at 1280x576, scaled down"])
        # the game is laid out as on a 2400x1080 screen: 1600 points wide
        self.assertEqual(self.menu.nodes[0]["box"][2:], [1600, 720])
        self.assert_opens(window, "btn_type_08", (1600, 720))

    def test_a_recording_made_in_a_resized_window_replays_the_same(self):
        recording = os.path.join(e2elib.work_dir("window-recorded-script"), "window.script")
        window = self.open_window("recorded", (1280, 720), extra=["--record", recording])
        self.resize(window, 960, 540)
        self.assert_opens(window, "btn_type_03", (1280, 720))
        self.resize(window, 1600, 900)
        self.assert_opens(window, "btn_type_08", (1280, 720))
        self.display.xdotool("key", "--window", window, "Escape")  # the menu's back key ends the run
        self.proc.wait(timeout=60)
        live = self.log.poll()
        again = replay.replay(self.work, recording, "replay")
        self.assertEqual(again.status, 0, again.stderr[-3000:])
        chosen = [e["value"] for e in again.of_type("analytics") if e["event"] == "typeSelected"]
        self.assertEqual(chosen, ["2", "7"])
        self.assertIsNone(replay.first_difference(replay.comparable(live), replay.comparable(again.events)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
