"""Record and replay: a run made with --record FILE, replayed headless from
FILE on a fresh data folder, writes the same event log, frame numbers
included.

    GUNSIM=... GUNSIM_ASSETS=... python3 replay.py Window
    GUNSIM=... GUNSIM_ASSETS=... python3 replay.py Monkey

Window plays the game in a real window on a virtual X display (Xvfb),
driven by real X input events (xdotool): the player's way in, with the
timing of a machine that is busy drawing. It is skipped, saying why, where
Xvfb or xdotool is missing or no X server starts (e2elib.VirtualDisplay
lets Xvfb pick a free display number).

Monkey records a seeded random script of REPLAY_FRAMES frames (20,000 by
default, to keep the suite short; REPLAY_FRAMES=100000 for a long one by
hand) played headless, and replays the recording.

The window's run is compared as docs/host.md's example compares it: the
two files' lines, byte for byte, without the lines about the machine
(`"type":"machine"`: how the window draws on this display, its audio
device), which a headless run on another machine need not share. The
monkey's run has stats lines too, whose resident memory no two runs share:
it is compared as present, not by value.
"""

import os
import subprocess
import time
import unittest

import e2elib
import monkey

WINDOW_SIZE = (1280, 720)
MONKEY_SEED = 4_242
MONKEY_FRAMES = int(os.environ.get("REPLAY_FRAMES", "20000"))


MACHINE_LINE = '"type":"machine"'


def game_lines(path):
    """The event log as `grep -v '"type":"machine"'` leaves it."""
    with open(path, encoding="utf-8") as f:
        return [line for line in f.read().split("\n") if MACHINE_LINE not in line]


def comparable(events):
    out = []
    for e in events:
        if e["type"] == "machine":
            continue
        if e["type"] == "stats":
            e = dict(e, rss="present" if e.get("rss", 0) > 0 else "absent")
        out.append(e)
    return out


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"line {i + 1}: live {x} / replay {y}"
    return f"lengths {len(a)} / {len(b)}" if len(a) != len(b) else None


def replay(work, recording, name):
    """A headless run of the recording on a fresh data folder: only the file itself says how."""
    log = os.path.join(work, name + ".jsonl")
    args = e2elib.EMULATOR + [
        e2elib.GUNSIM, "--headless", "--script", recording, "--data-dir", os.path.join(work, name + "-data"),
        "--assets", e2elib.ASSETS, "--event-log", log, "--draw-every", "0"]
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=1200)
    return e2elib.Run(args, proc.returncode, proc.stderr, e2elib.read_log(log), log)


class NoDisplayForGame(AssertionError):
    """gunsim found no X server on the display the test had just started."""


class Window(unittest.TestCase):
    """Menu, a category, its first gun fired (a held click that moves, then
    single clicks), bottle mode for a few seconds, the focus away and back,
    back out with Escape until the menu's back key ends the run; then the
    recording is replayed headless."""

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_ReplayWindow")
        cls.display = e2elib.VirtualDisplay()
        why = cls.display.start()
        if why:
            cls.display.stop()
            raise unittest.SkipTest("no virtual X display: " + why)
        try:
            try:
                cls.live, cls.recording = cls.play_in_window()
            except NoDisplayForGame:
                # The server was there for a client a moment before and gone
                # for the game (seen only while another suite's X servers
                # came and went on the machine): once more on a fresh one.
                cls.display.stop()
                why = cls.display.start()
                if why:
                    raise AssertionError("no virtual X display on the second try: " + why)
                cls.live, cls.recording = cls.play_in_window()
        finally:
            cls.display.stop()
        cls.replayed = replay(cls.work, cls.recording, "replay")

    @classmethod
    def play_in_window(cls):
        recording = os.path.join(cls.work, "window.script")
        log = os.path.join(cls.work, "window.jsonl")
        args = e2elib.EMULATOR + [
            e2elib.GUNSIM, "--size", "%dx%d" % WINDOW_SIZE, "--data-dir", os.path.join(cls.work, "live-data"),
            "--assets", e2elib.ASSETS, "--event-log", log, "--record", recording]
        # The machine's own audio, as a player's window would open it: where
        # there is no device, the window plays silently and says so in a
        # machine line, which the comparison with the headless replay leaves out.
        env = dict(os.environ, DISPLAY=cls.display.name, SDL_VIDEODRIVER="x11")
        env.pop("SDL_AUDIODRIVER", None)
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env,
                                start_new_session=True)
        try:
            cls.drive(proc, log)
            _, err = proc.communicate(timeout=120)
        except BaseException:
            proc.kill()
            _, err = proc.communicate(timeout=60)
            print(err[-3000:])
            raise
        return e2elib.Run(args, proc.returncode, err, e2elib.read_log(log), log), recording

    @classmethod
    def drive(cls, proc, log):
        x = cls.display.xdotool
        window = []

        def found_window():
            try:
                window[:] = x("search", "--onlyvisible", "--pid", proc.pid).split()[-1:]
            except AssertionError:  # none yet
                pass
            return bool(window) or proc.poll() is not None

        e2elib.wait_for(found_window, 120, "the gunsim window")
        if proc.poll() is not None:
            err = proc.stderr.read()[-3000:]
            if "no display to show a window on" in err:
                raise NoDisplayForGame(err)
            raise AssertionError("gunsim ended before its window opened: " + err)
        w = window[0]

        def scenes():
            if not os.path.exists(log):
                return []
            return [e for e in e2elib.read_log(log) if e["type"] == "scene"]

        def wait_for_scene(action, top):
            count = len([s for s in scenes() if (s["action"], s["top"]) == (action, top)])
            return lambda: len([s for s in scenes() if (s["action"], s["top"]) == (action, top)]) > count

        def click(px, py, then):
            x("mousemove", "--window", w, str(px), str(py))
            x("click", "1")
            e2elib.wait_for(then, 60, f"what a click at {px},{py} opens")

        menu = lambda: any(s["top"] == "ChooseGunType" for s in scenes())
        e2elib.wait_for(menu, 120, "the category menu")
        time.sleep(0.5)
        (card_x, card_y), (gun_x, gun_y) = monkey.HOT_TAPS["menu"][0], monkey.HOT_TAPS["browser"][0]
        click(card_x, card_y, wait_for_scene("push", "SelectGun"))
        time.sleep(0.5)
        click(gun_x, gun_y, wait_for_scene("push", "Gun"))
        time.sleep(0.5)
        # A held click that wanders, then two single shots.
        x("mousemove", "--window", w, "700", "300")
        x("mousedown", "1")
        for step in range(5):
            time.sleep(0.05)
            x("mousemove", "--window", w, str(700 + 10 * step), str(300 + 5 * step))
        x("mouseup", "1")
        for spot in ((600, 400), (850, 250)):
            time.sleep(0.3)
            x("mousemove", "--window", w, *map(str, spot))
            x("click", "1")
        # Bottle mode for a few seconds of real time: bottles thrown on the
        # game's random numbers, shots at them, sounds that end on their own.
        time.sleep(0.3)
        click(1210, 450, lambda: any(e.get("event") == "changeMode" for e in e2elib.read_log(log)))
        for _ in range(6):
            time.sleep(0.6)
            x("click", "1")
        time.sleep(0.3)
        x("mousemove", "--window", w, "700", "300")
        for _ in range(3):
            time.sleep(0.5)
            x("click", "1")
        # Away and back: the focus goes to the root window (there is no window
        # manager to minimise with), then returns.
        root = x("search", "--maxdepth", "0", "--name", "").split()[0]
        time.sleep(0.3)
        x("windowfocus", root)
        time.sleep(0.8)
        x("windowfocus", w)
        time.sleep(0.3)
        back_to_browser = wait_for_scene("pop", "SelectGun")
        x("key", "--window", w, "Escape")
        e2elib.wait_for(back_to_browser, 60, "the browser again")
        time.sleep(0.3)
        back_to_menu = wait_for_scene("pop", "ChooseGunType")
        x("key", "--window", w, "Escape")
        e2elib.wait_for(back_to_menu, 60, "the menu again")
        time.sleep(0.3)
        x("key", "--window", w, "Escape")  # the menu's back key: the Java side's exit request ends the run

    def test_the_live_run_was_played_by_x_input(self):
        self.assertEqual(self.live.status, 0, self.live.stderr[-3000:])
        self.assertIsNone(self.live.sanitizer_report(), self.live.stderr[-3000:])
        tops = [(e["action"], e["top"]) for e in self.live.of_type("scene")]
        self.assertIn(("push", "Gun"), tops)
        modes = [e["value"] for e in self.live.of_type("analytics") if e["event"] == "changeMode"]
        self.assertEqual(modes[:1], ["bottle"])
        self.assertGreaterEqual(len(self.live.of_type("vibrate")), 3)
        # Only the closing lines of the game being taken down follow the exit request.
        played = [e for e in self.live.events if e["type"] != "log"]
        self.assertEqual(played[-1]["type"], "exit")
        with open(self.recording, encoding="utf-8") as f:
            text = f.read()
        for word in ("size 1280x720", "app-version 10", "seed ", "touch-down ", "touch-move ", "touch-up ",
                     "key back", "background", "foreground"):
            self.assertIn(word, text)

    def test_the_replay_writes_the_same_event_log(self):
        self.assertEqual(self.replayed.status, 0, self.replayed.stderr[-3000:])
        live, again = game_lines(self.live.log_path), game_lines(self.replayed.log_path)
        self.assertIsNone(first_difference(live, again))

    def test_what_the_machine_says_is_not_a_game_event(self):
        for e in self.live.events:
            if e["type"] == "log":
                self.assertFalse(e["text"].startswith(("RENDER: the window's OpenGL", "AUDIO: cannot open")), e)
            if e["type"] == "machine":
                self.assertIn(e["subsystem"], ("RENDER", "AUDIO"), e)


class Monkey(unittest.TestCase):
    """A seeded monkey script played headless and recorded; the recording,
    which holds its seed and settings, replayed on its own."""

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_ReplayMonkey")
        script = os.path.join(cls.work, "monkey.script")
        with open(script, "w", encoding="utf-8") as f:
            f.write(monkey.generate(MONKEY_SEED, MONKEY_FRAMES))
        cls.recording = os.path.join(cls.work, "recorded.script")
        log = os.path.join(cls.work, "live.jsonl")
        args = e2elib.gunsim_command(script, os.path.join(cls.work, "live-data"), app_version=7, log_path=log,
                                     extra=["--stay-on-exit", "--random-seed", str(MONKEY_SEED),
                                            "--draw-every", "0", "--record", cls.recording])
        proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=1200)
        cls.live = e2elib.Run(args, proc.returncode, proc.stderr, e2elib.read_log(log), log)
        cls.replayed = replay(cls.work, cls.recording, "replay")

    def test_both_runs_end_cleanly(self):
        for run in (self.live, self.replayed):
            self.assertEqual(run.status, 0, run.stderr[-3000:])
            self.assertIsNone(run.sanitizer_report(), run.stderr[-3000:])

    def test_the_recording_carries_the_runs_settings(self):
        with open(self.recording, encoding="utf-8") as f:
            head = [line.strip() for line in f.readlines()[:8]]
        for line in ("size 1280x720", "app-version 7", f"seed {MONKEY_SEED}", "stay-on-exit"):
            self.assertIn(line, head)

    def test_the_replay_writes_the_same_event_log(self):
        live, again = comparable(self.live.events), comparable(self.replayed.events)
        self.assertGreater(len(self.live.of_type("vibrate")), 10)
        self.assertIsNone(first_difference(live, again))


if __name__ == "__main__":
    unittest.main(verbosity=2)
