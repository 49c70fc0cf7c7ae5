"""A full disk, damaged game data and hard limits: nothing the player or the
packer had is lost, and every failure says what went wrong.

Run one case:  GUNSIM=... GUNSIM_ASSETS=... BIGFILE=... python3 resilience.py JoinUnderFileSizeLimit
"""

import errno
import hashlib
import os
import plistlib
import random
import sqlite3
import subprocess
import tempfile
import threading
import unittest

import e2elib

BIGFILE = os.environ.get("BIGFILE", "")
PACKAGE = "com.pelko.kitra"


def sha256(path):
    """The file's digest, or None when there is no such file."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_store(data_dir):
    """The store's values; a store that cannot be read shows as one telling entry."""
    try:
        return e2elib.read_store(data_dir)
    except sqlite3.DatabaseError as bad:
        return {"unreadable store": str(bad)}


def settings_lines(run):
    return [e["text"] for e in run.of_type("log") if e["text"].startswith("SETTINGS:")]


def points_read(run):
    """The pistols' unlock score a run found: opening a range writes back the score it read."""
    return next((e["value"] for e in run.of_type("setting") if e["key"] == "unlockScore_01"), None)


def last_write(run, key):
    values = [e["value"] for e in run.of_type("setting") if e["key"] == key]
    return values[-1] if values else None


class SmallDisk:
    """A 512 KiB tmpfs (mounting it needs root) that can be filled to the
    last byte and freed again."""

    def __init__(self):
        if os.geteuid() != 0:
            raise unittest.SkipTest("the full-disk case mounts a small tmpfs, which needs root")
        self.path = tempfile.mkdtemp(prefix="gunsim-e2e-disk-")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", self.path],
                                 stderr=subprocess.PIPE, text=True)
        if mounted.returncode != 0:
            os.rmdir(self.path)
            raise unittest.SkipTest("cannot mount a tmpfs: " + mounted.stderr.strip())
        self.filler = os.path.join(self.path, "filler")

    def fill(self):
        fd = os.open(self.filler, os.O_WRONLY | os.O_CREAT | os.O_APPEND)
        try:
            for size in (65536, 4096, 1):
                try:
                    while True:
                        os.write(fd, b"f" * size)
                except OSError as full:
                    if full.errno != errno.ENOSPC:
                        raise
        finally:
            os.close(fd)

    def free(self):
        if os.path.exists(self.filler):
            os.unlink(self.filler)

    def unmount(self):
        subprocess.run(["umount", self.path], check=False)
        os.rmdir(self.path)


class HeldRun:
    """A run of store_hold.script: it stands still at each `screenshot hold_N`
    (a named pipe) until the test has read that picture, so the test can fill
    or free the disk at exactly that point."""

    HOLDS = ("hold_1", "hold_2", "hold_3")

    def __init__(self, work, name, data_dir):
        self.shots = os.path.join(work, name + "-shots")
        os.makedirs(self.shots)
        for hold in self.HOLDS:
            os.mkfifo(os.path.join(self.shots, hold + ".png"))
        self.log_path = os.path.join(work, name + ".jsonl")
        self.script = e2elib.script_path("store_hold.script")
        args = e2elib.gunsim_command(self.script, data_dir, log_path=self.log_path, screenshot_dir=self.shots,
                                     extra=["--draw-every", "0"])
        self.proc = e2elib.start_gunsim(args)
        self.args = args

    def wait_at(self, hold):
        """Returns the pipe once the run is writing its screenshot: standing still."""
        opened = {}

        def open_pipe():
            opened["fd"] = os.open(os.path.join(self.shots, hold + ".png"), os.O_RDONLY)

        opener = threading.Thread(target=open_pipe, daemon=True)
        opener.start()
        opener.join(timeout=300)
        if "fd" not in opened:
            self.proc.kill()
            raise AssertionError(f"the run never reached {hold}: {self.proc.communicate()[1][-3000:]}")
        return opened["fd"]

    def release(self, fd):
        while os.read(fd, 65536):
            pass
        os.close(fd)

    def play(self, at=None):
        """Runs to the end; at each hold, `at[hold]()` runs (when given) while the run stands still."""
        for hold in self.HOLDS:
            pipe = self.wait_at(hold)
            if at and hold in at:
                at[hold]()
            self.release(pipe)
        return self.finish()

    def finish(self):
        _, err = self.proc.communicate(timeout=300)
        with open(self.script, encoding="utf-8") as f:
            markers = e2elib.script_markers(f.read())
        return e2elib.Run(self.args, self.proc.returncode, err, e2elib.read_log(self.log_path), self.log_path, markers)


class StoreOnFullDisk(unittest.TestCase):
    """The player's progress on a disk with no room left, in two stories on a
    small tmpfs (skipped without root):

    - full at start: a run on a disk with room stores points; the disk fills;
      a run on the full disk reads them, plays, and cannot store; a second
      run starts full and the disk is freed mid-run; a last run has every
      point the stored runs earned;
    - full mid-run: the disk fills during play and is freed later in the run;
      the sets go on into the journal of sets, whose room was taken before.

    Only a damaged store is ever moved aside, so no file is, here."""

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_StoreOnFullDisk")
        cls.disk = SmallDisk()
        try:
            cls.play_both_stories()
        finally:
            cls.disk.free()
            cls.disk.unmount()

    @classmethod
    def play_both_stories(cls):
        disk, work = cls.disk, cls.work
        cls.data = os.path.join(disk.path, "full-at-start")
        cls.with_room = e2elib.play(work, "with_room", "store_shots.script", data_dir=cls.data)
        cls.store_with_room = read_store(cls.data)
        disk.fill()
        store_file = os.path.join(cls.data, e2elib.STORE_NAME)
        cls.file_before_full = sha256(store_file)
        cls.full = e2elib.play(work, "full", "store_shots.script", data_dir=cls.data)
        cls.file_after_full = sha256(store_file)
        cls.store_after_full = read_store(cls.data)

        def while_full():
            cls.store_while_full = read_store(cls.data)
            disk.free()

        cls.freed_mid_run = HeldRun(work, "freed_mid_run", cls.data).play({"hold_1": while_full})
        cls.store_after_freeing = read_store(cls.data)
        cls.next_run = e2elib.play(work, "next_run", "store_shots.script", data_dir=cls.data)
        cls.listing = sorted(os.listdir(cls.data))

        cls.data_mid = os.path.join(disk.path, "full-mid-run")

        def fill():
            cls.store_before_filling = read_store(cls.data_mid)
            disk.fill()

        def free():
            cls.store_while_filled = read_store(cls.data_mid)
            disk.free()

        cls.fills_mid_run = HeldRun(work, "fills_mid_run", cls.data_mid).play({"hold_1": fill, "hold_2": free})
        cls.store_after_mid = read_store(cls.data_mid)
        cls.listing_mid = sorted(os.listdir(cls.data_mid))

        # Full from start to end of play: only closing finds room.
        cls.data_end = os.path.join(disk.path, "freed-at-the-end")
        disk.fill()

        def free_at_the_end():
            cls.store_at_the_end = read_store(cls.data_end)
            disk.free()

        cls.freed_at_the_end = HeldRun(work, "freed_at_the_end", cls.data_end).play({"hold_3": free_at_the_end})
        cls.store_after_end = read_store(cls.data_end)

    def runs(self):
        return {"with room": self.with_room, "full": self.full, "freed mid-run": self.freed_mid_run,
                "next run": self.next_run, "fills mid-run": self.fills_mid_run,
                "freed at the end": self.freed_at_the_end}

    def test_every_run_plays_to_its_end(self):
        for name, run in self.runs().items():
            with self.subTest(name):
                self.assertEqual(run.status, 0, run.stderr[-3000:])
                self.assertEqual(run.stderr, "", "what the store says goes into the event log")
                shots = 3 if run.args[run.args.index("--script") + 1].endswith("store_shots.script") else 7
                self.assertEqual(last_write(run, "unlockScore_01"), points_read(run) + shots)

    def test_a_run_on_the_full_disk_reads_the_progress_and_stores_nothing(self):
        earned = self.store_with_room.get("unlockScore_01")
        self.assertEqual(earned, 3)
        self.assertEqual(points_read(self.full), earned, "it starts from the stored points")
        lines = settings_lines(self.full)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("in memory until a write succeeds", lines[0])
        self.assertEqual(self.file_after_full, self.file_before_full, "the good store is not touched")
        self.assertEqual(self.store_after_full, self.store_with_room)

    def test_a_run_freed_mid_run_stores_what_it_kept_and_the_next_run_has_every_point(self):
        earned = self.store_with_room.get("unlockScore_01")
        self.assertEqual(self.store_while_full, self.store_with_room, "nothing stored while the disk is full")
        self.assertEqual(points_read(self.freed_mid_run), earned)
        lines = settings_lines(self.freed_mid_run)
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("in memory until a write succeeds", lines[0])
        self.assertRegex(lines[1], r"^SETTINGS: stored the \d+ values? kept in memory")
        self.assertEqual(self.store_after_freeing.get("unlockScore_01"), earned + 7)
        self.assertEqual(points_read(self.next_run), earned + 7, "every stored point is there")
        self.assertEqual(settings_lines(self.next_run), [])

    def test_a_disk_that_fills_mid_run_loses_nothing_of_the_run(self):
        self.assertEqual(self.store_before_filling.get("unlockScore_01"), 3)
        # The journal of sets took its room when the run opened the store.
        self.assertEqual(self.store_while_filled.get("unlockScore_01"), 5, "the shots after filling are kept")
        self.assertEqual(settings_lines(self.fills_mid_run), [], "no set failed")
        self.assertEqual(self.store_after_mid.get("unlockScore_01"), 7)
        self.assertEqual(self.store_after_mid, e2elib.settings_written(self.fills_mid_run.events))

    def test_values_that_find_room_only_as_the_run_closes_are_stored_then(self):
        self.assertIn("unreadable store", self.store_at_the_end, "a new store cannot even be made on the full disk")
        lines = settings_lines(self.freed_at_the_end)
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("in memory until a write succeeds", lines[0])
        self.assertRegex(lines[1], r"^SETTINGS: stored the \d+ values? kept in memory")
        self.assertEqual(self.store_after_end, e2elib.settings_written(self.freed_at_the_end.events))
        self.assertEqual(self.store_after_end.get("unlockScore_01"), 7)

    def test_no_good_store_is_moved_aside(self):
        for listing in (self.listing, self.listing_mid):
            self.assertEqual([name for name in listing if "corrupt" in name], [], listing)


def asset_root_with_catalogue(folder, content):
    """The built assets with `content` as data/config.plist (None: no such
    file); every other top-level entry is a link to the real one."""
    os.makedirs(os.path.join(folder, "data"))
    for name in os.listdir(e2elib.ASSETS):
        if name != "data":
            os.symlink(os.path.join(e2elib.ASSETS, name), os.path.join(folder, name))
    if content is not None:
        with open(os.path.join(folder, "data", "config.plist"), "wb") as f:
            f.write(content)
    return folder


def edited_catalogue(edit):
    with open(os.path.join(e2elib.ASSETS, "data", "config.plist"), "rb") as f:
        categories = plistlib.load(f)
    edit(categories)
    return plistlib.dumps(categories, fmt=plistlib.FMT_XML)


class DamagedCatalogue(unittest.TestCase):
    """Every category button of the menu tapped in turn, over catalogues that
    are missing, empty, cut short, garbage, short of a category, or holding a
    category without guns. Nothing crashes and the JVM leaves no crash report:
    a category the catalogue does not hold does nothing and says why, one
    without guns opens a browser with no cells. A catalogue that cannot be
    read at all may also be refused before the first frame (exit 2, one
    `gunsim:` line)."""

    CASES = {
        # name: (content, positions it lacks (1-based), positions without guns)
        "missing": (None, set(range(1, 9)), set()),
        "empty": (b"", set(range(1, 9)), set()),
        "cut short": ("half", set(range(1, 9)), set()),
        "garbage": (random.Random(19).randbytes(4096), set(range(1, 9)), set()),
        "short of a category": (edited_catalogue(lambda c: c.pop()), {8}, set()),
        "a category without guns": (edited_catalogue(lambda c: c[2].update(guns=[])), set(), {3}),
    }

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_DamagedCatalogue")
        with open(os.path.join(e2elib.ASSETS, "data", "config.plist"), "rb") as f:
            real = f.read()
        cls.runs = {}
        for number, (name, (content, _, _)) in enumerate(cls.CASES.items()):
            if content == "half":
                content = real[:len(real) // 2]
            root = asset_root_with_catalogue(os.path.join(cls.work, f"assets-{number}"), content)
            cwd = os.path.join(cls.work, f"cwd-{number}")
            os.makedirs(cwd)
            log_path = os.path.join(cls.work, f"run-{number}.jsonl")
            script = e2elib.script_path("catalogue_taps.script")
            args = e2elib.gunsim_command(script, os.path.join(cls.work, f"data-{number}"), assets=root,
                                         log_path=log_path, extra=["--draw-every", "0", "--stay-on-exit"])
            proc = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  timeout=300)
            events = e2elib.read_log(log_path) if os.path.exists(log_path) else []
            with open(script, encoding="utf-8") as f:
                markers = e2elib.script_markers(f.read())
            cls.runs[name] = (e2elib.Run(args, proc.returncode, proc.stderr, events, log_path, markers),
                              sorted(os.listdir(cwd)))

    def test_no_run_crashes_or_leaves_a_crash_report(self):
        for name, (run, left_in_cwd) in self.runs.items():
            with self.subTest(name):
                self.assertIn(run.status, (0, 2), run.stderr[-3000:])
                self.assertIsNone(run.sanitizer_report())
                self.assertEqual(left_in_cwd, [])

    def check_taps(self, run, lacking, without_guns, holds):
        for position in range(1, 9):
            with self.subTest(position=position):
                tapped, after = run.at(f"tap_{position}"), run.at(f"after_{position}")
                pushes = [e.text for e in run.trace if tapped <= e.frame <= after and e.text.startswith("scene push")]
                said = [e["text"] for e in run.of_type("log")
                        if tapped <= e["frame"] <= after and e["text"].startswith("CATALOGUE:")]
                if position in lacking:
                    self.assertEqual(pushes, [])
                    self.assertEqual(said, [f"CATALOGUE: no category at position {position - 1} "
                                            f"(data/config.plist holds {holds}); the button does nothing"])
                    continue
                self.assertEqual(pushes, ["scene push SelectGun 2"])
                self.assertEqual(said, [])
                tree = run.dump(after)
                previews = tree.of_class("SelectGunCellOneGun")
                if position in without_guns:
                    self.assertEqual(tree.of_class("SelectGunCell"), [])
                    self.assertEqual(previews, [])
                else:
                    self.assertNotEqual(previews, [])

    def test_a_readable_catalogue_opens_what_it_holds_and_nothing_else(self):
        for name in ("short of a category", "a category without guns"):
            with self.subTest(name):
                run, _ = self.runs[name]
                _, lacking, without_guns = self.CASES[name]
                self.assertEqual(run.status, 0, run.stderr[-3000:])
                self.check_taps(run, lacking, without_guns, 8 - len(lacking))

    def test_an_unreadable_catalogue_is_refused_or_leaves_every_button_inert(self):
        for name in ("missing", "empty", "cut short", "garbage"):
            with self.subTest(name):
                run, _ = self.runs[name]
                if run.status == 2:
                    lines = run.stderr.splitlines()
                    self.assertEqual(len(lines), 1, run.stderr)
                    self.assertRegex(lines[0], r"^gunsim: .*config\.plist")
                    continue
                about = [e["text"] for e in run.of_type("log") if "config.plist" in e["text"]
                         and not e["text"].startswith("CATALOGUE:")]
                self.assertEqual(len(about), 1, about)
                self.check_taps(run, set(range(1, 9)), set(), 0)


class JoinUnderFileSizeLimit(unittest.TestCase):
    """`bigfile join` under `ulimit -f`: the write that passes the limit fails
    like any other failed write; the tool exits 2 with the reason, and archive
    and index are byte for byte as they were, with nothing left beside them."""

    @classmethod
    def setUpClass(cls):
        if not BIGFILE:
            raise SystemExit("set BIGFILE (ctest does; see tests/e2e/CMakeLists.txt)")
        cls.work = e2elib.work_dir("e2e_JoinUnderFileSizeLimit")
        cls.sources = os.path.join(cls.work, "src")
        os.makedirs(cls.sources)
        with open(os.path.join(cls.sources, "small.png"), "wb") as f:
            f.write(b"small picture bytes" * 4)
        with open(os.path.join(cls.sources, "big.ccbi"), "wb") as f:
            f.write(os.urandom(64 * 1024))

    def join(self, folder, source, limit_blocks=None):
        command = e2elib.EMULATOR + [BIGFILE, "join", "--package", PACKAGE, os.path.join(self.sources, source),
                   os.path.join(folder, "bigfilefloors.lua"), "b", source, folder]
        if limit_blocks is not None:
            # ulimit -f counts 1024-byte blocks; exec so the limit and its signal meet the tool itself.
            command = ["bash", "-c", f'ulimit -f {limit_blocks} && exec "$@"', "bash"] + command
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)

    def test_a_join_past_the_limit_changes_nothing(self):
        cases = [
            # label, joins of small.png before, the file joined under the limit, limit in blocks, what fails
            ("into a new archive", 0, "big.ccbi", 16, "archive"),
            ("into a grown archive", 5, "big.ccbi", 16, "archive"),
            ("the index passes the limit", 60, "small.png", 8, "index"),
        ]
        for label, earlier, source, blocks, failing in cases:
            with self.subTest(label):
                folder = e2elib.work_dir(f"e2e_JoinUnderFileSizeLimit/{earlier}-{source}")
                for _ in range(earlier):
                    done = self.join(folder, "small.png")
                    self.assertEqual(done.returncode, 0, done.stderr)
                archive = os.path.join(folder, "bigfilefloors.lua")
                index = os.path.join(folder, "floorsconf.json")
                before = {"archive": sha256(archive), "index": sha256(index)}
                if failing == "index":
                    self.assertGreater(os.path.getsize(index), blocks * 1024, "the case needs an index past the limit")
                    self.assertLess(os.path.getsize(archive), blocks * 1024)
                listing_before = sorted(os.listdir(folder))

                run = self.join(folder, source, limit_blocks=blocks)

                self.assertEqual(run.returncode, 2, f"killed by signal {-run.returncode}" if run.returncode < 0
                                 else run.stderr)
                self.assertEqual(run.stdout, "")
                reason = [line for line in run.stderr.splitlines() if line.startswith("bigfile: ")]
                self.assertEqual(len(reason), 1, run.stderr)
                self.assertRegex(reason[0], f"^bigfile: {failing} .* cannot be written: File too large$")
                self.assertEqual({"archive": sha256(archive), "index": sha256(index)}, before)
                self.assertEqual(sorted(os.listdir(folder)), listing_before, "no temporary file left behind")

                # The limit was the only reason: the same join works without it.
                again = self.join(folder, source)
                self.assertEqual(again.returncode, 0, again.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
