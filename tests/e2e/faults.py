"""Persistence and faults: what one run stores, the next run finds; a run
killed with SIGKILL loses nothing it had written and leaves a readable store;
the packed assets play exactly like the loose ones.

Run one case:  GUNSIM=... GUNSIM_ASSETS=... GUNSIM_PACKED=... python3 faults.py Persistence
"""

import os
import plistlib
import time
import unittest

import e2elib
from e2elib import play
from playthrough import Screens, gun_picture, trace_between

# A kill may land while one write is under way: stored, not yet logged.
AT_MOST_IN_FLIGHT = 1


def store_problems(logged, store):
    """What the store gets wrong about the logged writes: a logged key missing
    or with another value. One key may differ or be extra, the write the
    kill interrupted after it reached the store and before its log line."""
    missing = {k: v for k, v in logged.items() if k not in store}
    differing = {k: (v, store[k]) for k, v in logged.items() if k in store and store[k] != v}
    extra = {k: v for k, v in store.items() if k not in logged}
    problems = []
    if missing:
        problems.append(f"written before the kill but not stored: {missing}")
    if len(differing) + len(extra) > AT_MOST_IN_FLIGHT:
        problems.append(f"stored values that the log does not end with: {differing}, extra keys {extra}")
    return problems


class Persistence(unittest.TestCase):
    """Two runs on one data folder: an app of version 7 plays, one of version
    10 (an update) reads back switches, unlock flags, scores, the last mode
    and the guide flags."""

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_Persistence")
        cls.data = os.path.join(cls.work, "data")
        cls.first = play(cls.work, "run1", "persist_run1.script", data_dir=cls.data, app_version=7, seed=1)
        cls.written = e2elib.settings_written(cls.first.events)
        cls.store_between = e2elib.read_store(cls.data)
        cls.second = play(cls.work, "run2", "persist_run2.script", data_dir=cls.data, app_version=10, seed=1)
        cls.store_after = e2elib.read_store(cls.data)

    def test_both_runs_end_cleanly(self):
        for run in (self.first, self.second):
            self.assertEqual(run.status, 0, run.stderr[-3000:])
            self.assertIsNone(run.sanitizer_report())
            self.assertEqual(run.stderr, "")

    def test_the_first_run_wrote_every_kind_of_setting(self):
        for key in ("isSoundOn", "isVibrationOn", "isNewPlayer", "isGunUnlcoked_01_02", "unlockScore_01",
                    "unlockScore_02", "lastGameMode", "01", "newPlayerGuide_chooseGun", "newPlayerGuide_reload",
                    "newPlayerGuide_next", "newPlayerGuide_shoot"):
            self.assertIn(key, self.written)
        self.assertEqual(self.written["lastGameMode"], 2)
        self.assertFalse(self.written["isSoundOn"])
        self.assertFalse(self.written["isVibrationOn"])

    def test_the_store_holds_exactly_the_last_writes(self):
        self.assertEqual(self.store_between, self.written)

    def first_write(self, run, key, marker):
        frame = run.at(marker)
        for e in run.of_type("setting"):
            if e["key"] == key and e["frame"] == frame:
                return e["value"]
        self.fail(f"{key} not written at @{marker}")

    def test_the_second_run_reads_it_all_back(self):
        second, written = self.second, self.written
        observed = {}
        # The new-player flag: the menu's hint would show for version 10 while it is true.
        observed["isNewPlayer"] = second.dump_at("menu").shown("layer_new_player")
        # The browser's guide was answered: no cover.
        observed["newPlayerGuide_chooseGun"] = not second.dump_at("browser").shown("layer_new_player")
        # Unlock flags: the second pistol shows no lock, the third and fourth do.
        page_1 = Screens(second.dump_at("browser")).previews()
        page_2 = Screens(second.dump_at("browser_page_2")).previews()
        self.assertEqual(page_2, [(gun_picture("01", "03"), True), (gun_picture("01", "04"), True)])
        observed["isGunUnlcoked_01_02"] = page_1 == [(gun_picture("01", "01"), False),
                                                     (gun_picture("01", "02"), False)]
        # Opening a range writes back the score it read (plus 0) and the mode it read.
        observed["unlockScore_01"] = self.first_write(second, "unlockScore_01", "open_first")
        observed["lastGameMode"] = self.first_write(second, "lastGameMode", "open_first")
        observed["unlockScore_02"] = self.first_write(second, "unlockScore_02", "open_revolver")
        # Leaving writes back the fired-bullet count it read.
        observed["01"] = self.first_write(second, "01", "leave_range")
        observed["02"] = [e["value"] for e in second.of_type("setting") if e["key"] == "02"][-1]
        # The switches: the toggles' state, and a shot that makes no sound and no vibration.
        observed["isSoundOn"] = Screens(second.dump_at("settings")).toggles()[0] == 1
        observed["isVibrationOn"] = Screens(second.dump_at("settings")).toggles()[1] == 1
        shot = second.at("quiet_shot") - 1
        self.assertEqual([e for e in second.of_type("sound") if e["frame"] == shot and e["action"] == "play"], [])
        self.assertEqual(second.of_type("vibrate"), [])
        # The guides the game reads but never shows: the store must still hold them.
        for key in ("newPlayerGuide_reload", "newPlayerGuide_next", "newPlayerGuide_shoot"):
            observed[key] = self.store_after[key]
        self.assertEqual(set(observed), set(written), "every key the first run wrote is read back")
        for key, value in written.items():
            with self.subTest(key):
                self.assertEqual(observed[key], value)

    def test_the_remembered_mode_and_score_show(self):
        screens = Screens(self.second.dump_at("range"))
        self.assertTrue(screens.tree.shown("btn_mode_nomal"))
        self.assertFalse(screens.tree.shown("btn_mode_bottle"))
        opened = self.second.at("open_first")
        self.assertIn("analytics throwOneBottle", " ".join(trace_between(self.second, opened, opened)))
        # With the second pistol unlocked the bar works towards the third, whose
        # threshold version 10 applies; the quiet shot added one point.
        threshold = self.threshold("01", "03")
        earned = (self.written["unlockScore_01"] + 1) / threshold * 100
        self.assertEqual(screens.text("lb_jindu"), f"{earned:.2f}%")
        self.assertEqual(screens.tree.member("sp_gun")["spriteFrame"], gun_picture("01", "03"))

    def threshold(self, type_code, index):
        with open(os.path.join(e2elib.ASSETS, "data", "config.plist"), "rb") as f:
            for category in plistlib.load(f):
                for gun in category["guns"]:
                    if category["type"] == type_code and gun["index"] == index:
                        return gun["unlockBulletNum"]
        self.fail(f"no gun {type_code}:{index}")

    def test_the_store_reads_cleanly(self):
        for run in (self.first, self.second):
            complaints = [e["text"] for e in run.of_type("log") if e["text"].startswith("SETTINGS:")]
            self.assertEqual(complaints, [])


class KillCase(unittest.TestCase):
    """Starts a script, kills it with SIGKILL once `ready` holds, then runs
    after_kill.script on the same data folder."""

    SCRIPT = None

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_" + cls.__name__)
        cls.data = os.path.join(cls.work, "data")
        cls.shots = os.path.join(cls.work, "shots")
        os.makedirs(cls.shots)
        cls.prepare()
        cls.log_path = os.path.join(cls.work, "killed.jsonl")
        script = cls.script_file()
        args = e2elib.gunsim_command(script, cls.data, log_path=cls.log_path,
                                     screenshot_dir=cls.shots, extra=["--draw-every", "0"])
        proc = e2elib.start_gunsim(args)
        try:
            cls.wait_until_ready(proc)
        finally:
            cls.killed_while_running = proc.poll() is None
            cls.kill_errors = e2elib.kill_hard(proc) if cls.killed_while_running else proc.communicate()[1]
        cls.killed = e2elib.read_log(cls.log_path)
        with open(script, encoding="utf-8") as f:
            cls.markers = e2elib.script_markers(f.read())
        cls.written = e2elib.settings_written(cls.killed)
        try:
            cls.store = e2elib.read_store(cls.data)
            cls.store_error = None
        except Exception as bad:  # a store sqlite cannot read is what the test reports
            cls.store, cls.store_error = {}, bad
        cls.after = play(cls.work, "after", "after_kill.script", data_dir=cls.data)

    @classmethod
    def prepare(cls):
        pass

    @classmethod
    def script_file(cls):
        return e2elib.script_path(cls.SCRIPT)

    def test_it_was_killed_mid_run(self):
        self.assertTrue(self.killed_while_running, "the run ended before the kill")
        self.assertIsNone(next((line for line in self.kill_errors.splitlines()
                                if any(m in line for m in e2elib.SANITIZER_MARKS)), None))

    def test_the_store_is_readable_and_holds_every_logged_write(self):
        self.assertIsNone(self.store_error)
        self.assertIn("unlockScore_04", self.written)
        self.assertEqual(store_problems(self.written, self.store), [])

    def test_the_next_run_reads_the_store_back(self):
        after = self.after
        self.assertEqual(after.status, 0, after.stderr[-3000:])
        self.assertIsNone(after.sanitizer_report())
        complaints = [e["text"] for e in after.of_type("log") if e["text"].startswith("SETTINGS:")]
        self.assertEqual(complaints, [])
        frame = after.at("open_rifle")
        read_back = [e["value"] for e in after.of_type("setting") if e["key"] == "unlockScore_04" and e["frame"] == frame]
        self.assertEqual(read_back, [self.store["unlockScore_04"]])
        self.assertIn(read_back[0], (self.written["unlockScore_04"], self.written["unlockScore_04"] + 1))
        # The guide flag written before the kill: no cover in the browser.
        self.assertTrue(self.written["newPlayerGuide_chooseGun"])
        self.assertEqual([e["value"] for e in after.of_type("setting") if e["key"] == "newPlayerGuide_chooseGun"],
                         [True])


class KillMidFire(KillCase):
    """The kill lands between two frames of a burst of automatic fire: the
    run stands still on a screenshot written to a pipe nobody reads."""

    SCRIPT = "kill_mid_fire.script"

    @classmethod
    def prepare(cls):
        os.mkfifo(os.path.join(cls.shots, "mid_fire.png"))

    @classmethod
    def wait_until_ready(cls, proc):
        # The kernel names where the process waits; where it keeps that to
        # itself, a log that has stopped growing for a while says the same.
        still = {"size": -1, "since": 0.0}

        def blocked():
            if proc.poll() is not None:
                return True
            try:
                with open(f"/proc/{proc.pid}/wchan", encoding="ascii") as f:
                    if f.read().strip() in ("wait_for_partner", "pipe_wait", "fifo_open"):
                        return True
            except OSError:
                pass
            size = os.path.getsize(cls.log_path) if os.path.exists(cls.log_path) else 0
            now = time.monotonic()
            if size != still["size"]:
                still.update(size=size, since=now)
            return size > 0 and now - still["since"] > 3.0
        e2elib.wait_for(blocked, 120, "the run to reach the frozen screenshot")

    def test_the_kill_came_in_the_middle_of_automatic_fire(self):
        frozen = self.markers["frozen"]
        shots = [e for e in self.killed if e["type"] == "setting" and e["key"] == "unlockScore_04"
                 and e["value"] > 0]
        self.assertGreaterEqual(len(shots), 5)
        self.assertLess(len(shots), 15)  # the magazine was not yet empty
        gaps = {b["frame"] - a["frame"] for a, b in zip(shots, shots[1:])}
        self.assertEqual(gaps, {6})  # 600 rounds a minute: one every 6 frames
        self.assertGreater(shots[-1]["frame"] + 6, frozen)  # the next one was due
        self.assertEqual([e for e in self.killed if e["type"] == "ad" and e["position"] == "12"], [])

    def test_the_store_matches_the_log_exactly(self):
        # Frozen between frames, nothing was being written.
        self.assertEqual(self.store, self.written)


class KillAnywhere(KillCase):
    """The kill lands wherever it lands, while bursts of automatic fire and
    reloads run at full speed."""

    SHOTS_BEFORE_KILL = 40
    BURSTS = 60

    @classmethod
    def script_file(cls):
        """The first rifle empties its 15 rounds within each 100-frame burst
        (one every 6 frames); the reload layer shows 90 frames after the last
        round and takes its buttons 30 frames later; its reload button refills
        the magazine. (700, 300) lies on the gun, clear of every button."""
        burst = "touch-down 700 300\nwait 100\ntouch-up 700 300\nwait 110\ntap-member bt_reload\nwait 40\n"
        path = os.path.join(cls.work, "kill_anywhere.script")
        with open(path, "w", encoding="utf-8") as f:
            f.write("# Bursts of automatic fire, killed wherever the kill lands.\n"
                    "wait 6\ntap-member btn_type_04\nwait 30\ntap-member sp_gun 1\nwait 30\n" + burst * cls.BURSTS)
        return path

    @classmethod
    def wait_until_ready(cls, proc):
        def enough():
            if proc.poll() is not None:
                return True
            try:
                with open(cls.log_path, encoding="utf-8") as f:
                    return f.read().count('"key":"unlockScore_04"') > cls.SHOTS_BEFORE_KILL
            except OSError:
                return False
        e2elib.wait_for(enough, 120, "enough shots in the log")


class PackedLikeLoose(unittest.TestCase):
    """The same scripts on the packed assets (archives only, read through the
    archive hook) and on the loose ones write the same event log. Shells fly
    on a timeline the game picks at random, and live as long as it lasts, so
    dumps are compared without them."""

    SCRIPTS = ("journey_v10", "range", "bottles", "specials")

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        if not e2elib.PACKED:
            raise unittest.SkipTest("GUNSIM_PACKED not set")
        cls.work = e2elib.work_dir("e2e_PackedLikeLoose")
        cls.runs = {}
        for script in cls.SCRIPTS:
            for kind, assets in (("loose", e2elib.ASSETS), ("packed", e2elib.PACKED)):
                cls.runs[script, kind] = play(cls.work, f"{script}-{kind}", script + ".script", assets=assets, seed=1)
        cls.runs["range", "loose-again"] = play(cls.work, "range-loose-again", "range.script", seed=1)

    def test_the_packed_folder_holds_only_archives(self):
        names = sorted(os.listdir(e2elib.PACKED))
        self.assertIn("filesconf.json", names)
        self.assertTrue(all(n == "filesconf.json" or n.endswith(".pak") for n in names), names)

    def test_all_runs_end_cleanly(self):
        for (script, kind), run in self.runs.items():
            with self.subTest(script, kind=kind):
                self.assertEqual(run.status, 0, run.stderr[-3000:])
                self.assertIsNone(run.sanitizer_report())

    def test_a_loose_run_repeats_itself(self):
        self.assertEqual(comparable(self.runs["range", "loose"].events),
                         comparable(self.runs["range", "loose-again"].events))

    def test_packed_and_loose_write_the_same_log(self):
        for script in self.SCRIPTS:
            with self.subTest(script):
                loose = comparable(self.runs[script, "loose"].events)
                packed = comparable(self.runs[script, "packed"].events)
                first = next((i for i, (a, b) in enumerate(zip(loose, packed)) if a != b), None)
                if first is None and len(loose) == len(packed):
                    continue
                first = first if first is not None else min(len(loose), len(packed))
                self.fail(f"{script}: the logs part at line {first + 1}:\n"
                          f"  loose:  {loose[first] if first < len(loose) else 'end'}\n"
                          f"  packed: {packed[first] if first < len(packed) else 'end'}")


def comparable(events):
    """The log as texts, shells' subtrees left out of the dumps."""
    out = []
    shell_depth = None
    for e in events:
        if e["type"] == "node":
            if shell_depth is not None and e["depth"] > shell_depth:
                continue
            shell_depth = e["depth"] if e["class"] == "GunBullet" else None
            if shell_depth is not None:
                continue
        else:
            shell_depth = None
        out.append(repr(sorted(e.items())))
    return out


if __name__ == "__main__":
    unittest.main(verbosity=2)
