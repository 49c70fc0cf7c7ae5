"""Bad input and what a person sees of it: asset roots the launch cannot use,
unknown guns, damaged scripts, the demos the README gives run headless, and
where the engine's closing lines go. A refused run ends with status 2 and
exactly one line on standard error; a run that plays writes nothing there
when it has an event log.

Run one case:  GUNSIM=... GUNSIM_ASSETS=... GUNSIM_PACKED=... python3 bad_input.py UnusableAssets
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

import e2elib

ROOT = os.path.dirname(os.path.dirname(e2elib.HERE))
DEMO_SH = os.path.join(ROOT, "scripts", "demo.sh")
RUN_SH = os.path.join(ROOT, "scripts", "run.sh")
PARALLEL = 4


def run_host(args, timeout=120):
    """gunsim headless with `args`; (status, standard error)."""
    proc = subprocess.run([e2elib.GUNSIM, "--headless"] + args, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=timeout)
    return proc.returncode, proc.stderr.decode("utf-8", "backslashreplace")


def copy_tree(source, target):
    shutil.copytree(source, target)
    return target


def cut_in_half(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:len(data) // 2])


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class OneLineRefusal:
    """Checks shared by every refused run."""

    def assert_one_line(self, status, err, pattern, what):
        self.assertEqual(status, 2, f"{what}: {err[-2000:]}")
        self.assertEqual(err.count("\n"), 1, f"{what}: not one line: {err[-2000:]}")
        self.assertRegex(err, "^" + pattern + "\n$", what)


class UnusableAssets(OneLineRefusal, unittest.TestCase):
    """Asset roots missing or damaging what the launch reads first: the
    catalogue, the preload and menu layouts, a packed tree's index and its
    archives. Each is refused before the first frame, its path named."""

    # name, loose or packed source, how the copy is spoiled, the one line (a pattern; {root} is the copy)
    CASES = [
        ("an empty folder", None, None, r"gunsim: cannot read the catalogue {root}/data/config\.plist"),
        ("catalogue deleted", "loose", lambda r: os.remove(f"{r}/data/config.plist"),
         r"gunsim: cannot read the catalogue {root}/data/config\.plist"),
        ("catalogue garbage", "loose", lambda r: write(f"{r}/data/config.plist", b"\x00\xffnot a plist"),
         r"gunsim: the catalogue {root}/data/config\.plist is damaged: PLIST: .*"),
        ("catalogue cut in half", "loose", lambda r: cut_in_half(f"{r}/data/config.plist"),
         r"gunsim: the catalogue {root}/data/config\.plist is damaged: PLIST: .*"),
        ("catalogue with no category", "loose",
         lambda r: write(f"{r}/data/config.plist", b"<plist version=\"1.0\"><array/></plist>"),
         r"gunsim: the catalogue {root}/data/config\.plist is damaged: it lists no category"),
        ("preload layout deleted", "loose", lambda r: os.remove(f"{r}/ccb/Preload.ccbi"),
         r"gunsim: cannot read the preload layout {root}/ccb/Preload\.ccbi"),
        ("preload layout garbage", "loose", lambda r: write(f"{r}/ccb/Preload.ccbi", b"{\"version\": 1, \"root\""),
         r"gunsim: the preload layout {root}/ccb/Preload\.ccbi is damaged: LAYOUT: ccb/Preload\.ccbi: .*"),
        ("menu layout emptied", "loose", lambda r: write(f"{r}/ccb/UI/ChooseGunType.ccbi", b""),
         r"gunsim: cannot read the menu layout {root}/ccb/UI/ChooseGunType\.ccbi"),
        ("menu layout cut in half", "loose", lambda r: cut_in_half(f"{r}/ccb/UI/ChooseGunType.ccbi"),
         r"gunsim: the menu layout {root}/ccb/UI/ChooseGunType\.ccbi is damaged: LAYOUT: .*"),
        ("package index garbage", "packed", lambda r: write(f"{r}/filesconf.json", b"{garbage"),
         r"gunsim: the package index {root}/filesconf\.json is damaged: ARCHIVE: .*"),
        ("package index emptied", "packed", lambda r: write(f"{r}/filesconf.json", b""),
         r"gunsim: the package index {root}/filesconf\.json is damaged: ARCHIVE: .*"),
        ("the catalogue's archive deleted", "packed", lambda r: os.remove(f"{r}/data_0.pak"),
         r"gunsim: cannot read the catalogue data/config\.plist \(in the archives of {root}/filesconf\.json\)"),
        ("the layouts' archive deleted", "packed", lambda r: os.remove(f"{r}/ccb_0.pak"),
         r"gunsim: cannot read the preload layout ccb/Preload\.ccbi \(in the archives of {root}/filesconf\.json\)"),
    ]

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_UnusableAssets")
        sources = {"loose": e2elib.ASSETS, "packed": e2elib.PACKED}

        def one(numbered):
            number, (name, source, spoil, _) = numbered
            root = os.path.join(cls.work, f"root{number}")
            if source is None:
                os.makedirs(root)
            else:
                copy_tree(sources[source], root)
                spoil(root)
            # No event log: the engine's own lines would go to standard error.
            return root, run_host(["--assets", root, "--data-dir", os.path.join(cls.work, f"data{number}"),
                                   "--frames", "30"])

        with ThreadPoolExecutor(PARALLEL) as pool:
            cls.results = list(pool.map(one, enumerate(cls.CASES)))

    def test_each_is_refused_with_one_line_naming_the_file(self):
        for (name, _, _, pattern), (root, (status, err)) in zip(self.CASES, self.results):
            with self.subTest(name):
                self.assert_one_line(status, err, pattern.replace("{root}", re.escape(root)), name)


class UnknownGuns(OneLineRefusal, unittest.TestCase):
    """--gun for a gun the catalogue does not hold: the one line only, not
    the start-up's log lines before it; a gun it holds plays, and then the
    start-up's lines do reach standard error, in order."""

    CASES = [
        ("99:99", r"gunsim: --gun 99:99: no category 99 in the catalogue"),
        ("01:07", r"gunsim: --gun 01:07: category 01 has no gun 07"),
        ("08:03", r"gunsim: --gun 08:03: category 08 has no gun 03"),
    ]

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_UnknownGuns")

    def test_an_unknown_gun_gives_the_one_line_only(self):
        for gun, pattern in self.CASES:
            with self.subTest(gun):
                status, err = run_host(["--gun", gun, "--data-dir", os.path.join(self.work, "data"), "--frames", "5"])
                self.assert_one_line(status, err, pattern, gun)

    def test_a_known_gun_hands_the_held_lines_on(self):
        status, err = run_host(["--gun", "04:01", "--data-dir", os.path.join(self.work, "data"), "--frames", "5"])
        self.assertEqual(status, 0, err)
        lines = err.splitlines()
        self.assertEqual(lines[:2], ["D/main: native start-up: creating the application",
                                     "D/ge: packname is :com.pelko.kitra"])
        self.assertIn("D/ge: gun on enter", lines)


class ScriptFaults(OneLineRefusal, unittest.TestCase):
    """Scripts as a careless editor or a broken download leaves them: the
    error quotes at most 80 bytes of the word, every byte outside printable
    ASCII escaped; a leading byte-order mark is not part of the first word."""

    CASES = [
        ("a 10-million-character line", b"wait 2\n" + b"x" * 10_000_000 + b"\n",
         r"gunsim: {script}:2: unknown command '" + "x" * 80 + r"'\.\.\."),
        ("binary bytes", b"wait \x01\x9b[2J\xff\n",
         r"gunsim: {script}:1: wait: '\\x01\\x9b\[2J\\xff' is not a whole number of at least 0"),
        ("a NUL", b"wait 1\ntap 10 2\x003\n",
         r"gunsim: {script}:2: tap: '2\\x003' is not a coordinate"),
        ("a byte-order mark before a bad line", b"\xef\xbb\xbfjump 1\n",
         r"gunsim: {script}:1: unknown command 'jump'"),
    ]

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_ScriptFaults")

    def script(self, name, data):
        path = os.path.join(self.work, name)
        write(path, data)
        return path

    def test_errors_quote_a_short_escaped_excerpt(self):
        for number, (name, data, pattern) in enumerate(self.CASES):
            with self.subTest(name):
                script = self.script(f"case{number}.script", data)
                status, err = run_host(["--script", script, "--data-dir", os.path.join(self.work, "data")])
                self.assert_one_line(status, err, pattern.replace("{script}", re.escape(script)), name)
                self.assertLess(len(err), 300, name)

    def test_a_script_starting_with_a_byte_order_mark_plays(self):
        script = self.script("bom.script", b"\xef\xbb\xbfwait 40\ntap-member btn_type_01\nwait 30\ndump-tree\n")
        run = e2elib.run_gunsim(script, os.path.join(self.work, "bom-data"), os.path.join(self.work, "bom.jsonl"))
        self.assertEqual(run.status, 0, run.stderr[-2000:])
        self.assertEqual(run.stderr, "")
        self.assertIn("scene push SelectGun 2", [e.text for e in run.trace])


class ClosingLog(unittest.TestCase):
    """What the engine writes while the host takes the game down: with an
    event log, into it, after the run's last event and in its last frame;
    nothing on standard error. Runs that end before the preload screen has
    its pictures leave the screen held by their requests."""

    CASES = [  # name, extra arguments, the log's last text
        ("no frame run", ["--frames", "0"], "~Preload"),
        ("the preload screen waiting for its pictures", ["--frames", "1"], "~Preload"),
        ("the menu", ["--frames", "10"], "~ChooseGunType"),
        ("the rocket launcher opened with --gun", ["--gun", "08:01", "--frames", "3"], None),
        ("a packed tree", ["--assets", e2elib.PACKED, "--frames", "1"], "~Preload"),
    ]

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_ClosingLog")

    def test_closing_lines_go_into_the_event_log(self):
        for number, (name, extra, last_text) in enumerate(self.CASES):
            with self.subTest(name):
                log_path = os.path.join(self.work, f"case{number}.jsonl")
                status, err = run_host(["--data-dir", os.path.join(self.work, "data"), "--event-log", log_path]
                                       + extra)
                self.assertEqual(status, 0, err)
                self.assertEqual(err, "", name)
                events = e2elib.read_log(log_path)
                last_frame = max(e["frame"] for e in events)
                closing = [e for e in events if e["type"] == "log" and e["text"].startswith("~")
                           and e["frame"] == last_frame]
                self.assertTrue(closing, f"{name}: no closing line in frame {last_frame}")
                if last_text:
                    self.assertEqual(events[-1]["text"], last_text, name)

    def test_without_an_event_log_they_go_to_standard_error(self):
        status, err = run_host(["--data-dir", os.path.join(self.work, "data"), "--frames", "1"])
        self.assertEqual(status, 0, err)
        self.assertEqual(err.splitlines()[-1], "D/ge: ~Preload")


class ReadmeExamples(unittest.TestCase):
    """scripts/run.sh without a display plays scripts/demo.sh: each example
    the README gives, headless, plays to its end and leaves its screenshots;
    a demo that fails, asks for help, is cut short or interrupted leaves the
    last good one as it was."""

    CASES = [  # arguments, the screenshots made
        ([], {"preload", "menu", "browser", "range", "reload", "unlock", "bottles", "bottle-hit", "revolver",
              "revolver-loading", "rocket", "bomb"}),
        (["--app-version", "7"], {"preload", "menu", "browser", "range", "reload", "unlock", "bottles",
                                  "bottle-hit", "revolver", "revolver-loading", "rocket", "bomb"}),
        (["--gun", "04:01"], {"range", "range-shot", "bottles", "bottle-hit"}),
        (["--gun=02:01"], {"revolver", "revolver-loading", "revolver-pull"}),
        (["--gun", "08:01"], {"rocket-unloaded", "rocket"}),
        (["--gun", "08:02"], {"bomb-armed", "bomb"}),
    ]

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_ReadmeExamples")

        def one(numbered):
            number, (args, _) = numbered
            build = cls.fake_build(f"build{number}")
            return build, cls.demo(build, args)

        with ThreadPoolExecutor(PARALLEL) as pool:
            cls.results = list(pool.map(one, enumerate(cls.CASES)))

    @classmethod
    def fake_build(cls, name):
        """A build folder whose bin is the tested one: the host finds its
        assets and jar beside its real path."""
        build = os.path.join(cls.work, name)
        os.makedirs(build)
        os.symlink(os.path.dirname(e2elib.GUNSIM), os.path.join(build, "bin"))
        return build

    @staticmethod
    def demo(build, args):
        proc = subprocess.run(["bash", DEMO_SH, build] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, errors="backslashreplace", timeout=600)
        return proc.returncode, proc.stdout, proc.stderr

    def test_each_example_plays_and_leaves_its_screenshots(self):
        for (args, shots), (build, (status, out, err)) in zip(self.CASES, self.results):
            with self.subTest(" ".join(args) or "no arguments"):
                self.assertEqual(status, 0, err[-3000:])
                self.assertEqual(err, "")
                made = {os.path.splitext(f)[0] for f in os.listdir(os.path.join(build, "demo", "screenshots"))}
                self.assertEqual(made, shots)
                self.assertIn("demo finished:", out)
                events = e2elib.read_log(os.path.join(build, "demo", "events.jsonl"))
                self.assertTrue(any(e["type"] == "scene" for e in events))

    # arguments, the status, the stream and the text it starts with
    NOT_TO_THE_END = [
        (["--gun", "99:99"], 2, "err", "gunsim: --gun 99:99: "),
        (["--bogus"], 2, "err", "gunsim: unknown option"),
        (["--help"], 0, "out", "usage: scripts/demo.sh BUILD"),
        (["--gun", "08:02", "-h"], 0, "out", "usage: scripts/demo.sh BUILD"),
        (["--gun", "08:02", "--frames", "30"], 1, "err", "demo.sh: the run ended before its script did"),
    ]

    def kept_build(self, name):
        """A build holding a finished bomb demo, and its event log's bytes."""
        build = self.fake_build(name)
        status, _, err = self.demo(build, ["--gun", "08:02"])
        self.assertEqual(status, 0, err)
        with open(os.path.join(build, "demo", "events.jsonl"), "rb") as f:
            return build, f.read()

    def assert_kept(self, build, events):
        with open(os.path.join(build, "demo", "events.jsonl"), "rb") as f:
            self.assertEqual(f.read(), events)
        self.assertEqual(sorted(os.listdir(os.path.join(build, "demo", "screenshots"))),
                         ["bomb-armed.png", "bomb.png"])
        self.assertEqual(sorted(os.listdir(build)), ["bin", "demo"])

    def test_a_demo_that_does_not_play_to_its_end_keeps_the_last_one(self):
        build, events = self.kept_build("kept")
        for args, expected, stream, start in self.NOT_TO_THE_END:
            with self.subTest(" ".join(args)):
                status, out, err = self.demo(build, args)
                self.assertEqual(status, expected, err)
                self.assertTrue({"out": out, "err": err}[stream].startswith(start), (out, err))
                if "-h" in args or "--help" in args:
                    self.assertIn("usage: gunsim", out)
                    self.assertEqual(err, "")
                self.assert_kept(build, events)

    def test_an_interrupted_demo_keeps_the_last_one(self):
        build, events = self.kept_build("interrupted")
        # Its own process group, as a terminal's Ctrl-C reaches the script and the host together.
        proc = subprocess.Popen(["bash", DEMO_SH, build], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True, start_new_session=True)
        deadline = time.monotonic() + 120
        while not glob.glob(os.path.join(build, "demo.new.*", "events.jsonl")) and time.monotonic() < deadline:
            time.sleep(0.05)
        os.killpg(proc.pid, signal.SIGINT)
        _, err = proc.communicate(timeout=120)
        self.assertEqual(proc.returncode, 130, err)
        self.assertIn("interrupted", err)
        self.assert_kept(build, events)

    def test_demo_without_a_build_folder_gives_its_usage(self):
        proc = subprocess.run(["bash", DEMO_SH], capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(proc.stderr, "usage: scripts/demo.sh BUILD [gunsim options]\n")

    def test_run_help_neither_installs_nor_builds_nor_plays(self):
        build, events = self.kept_build("run-help")
        proc = subprocess.run(["bash", RUN_SH, "--help"], capture_output=True, text=True, timeout=60,
                              env=dict(os.environ, GE_BUILD_DIR=build))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(proc.stdout.startswith("usage: scripts/run.sh"), proc.stdout)
        self.assertIn("usage: gunsim", proc.stdout)
        self.assertNotIn("install-deps", proc.stdout + proc.stderr)
        self.assert_kept(build, events)

if __name__ == "__main__":
    unittest.main(verbosity=2)
