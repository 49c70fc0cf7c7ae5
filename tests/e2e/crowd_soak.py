"""Crowded soak: long runs of crowd.py's scripts, in which two to four inputs
often share one frame, on the sanitizer build. Each seed is its own case
(and ctest entry), so that ctest -j runs them side by side:

    GUNSIM=... GUNSIM_ASSETS=... python3 crowd_soak.py Crowd1

At every scene change of the event log: the stack is not empty, no deeper
than four, and the change is one the screen flow allows from the screen
that was on top (a screen never stacks over itself). At every checkpoint
after the first minute (the run walks back to the menu): the same number of
live nodes. The run ends cleanly, with nothing from the sanitizers.

A longer run by hand: CROWD_FRAMES=500000 python3 crowd_soak.py Crowd1
The figures go to standard output and to crowd-summary.json in the case's
work folder.
"""

import json
import os
import subprocess
import sys
import time
import unittest

import crowd
import e2elib
import soak

FRAMES = int(os.environ.get("CROWD_FRAMES", "50000"))
SEEDS = (71, 72, 73, 74)
APP_VERSION = 7           # nothing locked: random play opens every gun, takes next-gun and go-to-gun
WARM_UP = soak.WARM_UP
DRAW_EVERY = soak.DRAW_EVERY

RANGES = {"Gun", "RevolverGun", "Gun_07_01", "Gun_07_02"}
# (action, screen on top before, screen on top after) that the game may make.
ALLOWED = (
    {("run", None, "Preload"), ("replace", "Preload", "ChooseGunType"), ("push", "ChooseGunType", "SelectGun"),
     ("pop", "SelectGun", "ChooseGunType"), ("push", "RevolverGun", "RevolverGunLoadBulletUI"),
     ("pop", "RevolverGunLoadBulletUI", "RevolverGun"),
     # next gun and go-to-gun stay in the category, whose guns are all of one kind
     ("replace", "Gun", "Gun"), ("replace", "RevolverGun", "RevolverGun")}
    | {("push", "SelectGun", r) for r in RANGES}
    | {("pop", r, "SelectGun") for r in RANGES}
)


def flow_problems(events):
    """What breaks the screen flow, checked at every scene event."""
    stack, problems = [], []
    for e in events:
        if e["type"] != "scene":
            continue
        before = stack[-1] if stack else None
        action, top = e["action"], e["top"]
        if action in ("run", "push"):
            stack.append(top)
        elif action == "replace" and stack:
            stack[-1] = top
        elif action == "pop" and stack:
            stack.pop()
        where = f"frame {e['frame']}: {action} {before} -> {top}"
        if (action, before, top) not in ALLOWED:
            problems.append(where + " is not in the screen flow")
        if not stack or top is None or e["depth"] < 1:
            problems.append(where + ": the stack is empty")
        elif stack[-1] != top or len(stack) != e["depth"]:
            problems.append(where + f": the log says depth {e['depth']}, the changes give {stack}")
        if e["depth"] > 4:
            problems.append(where + f": depth {e['depth']}")
    return problems


def drops(events):
    return [e["text"] for e in events if e["type"] == "log" and e["text"].startswith(("INPUT:", "SCENE:"))]


class CrowdCase(unittest.TestCase):
    SEED = None

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir(f"e2e_Crowd_{cls.SEED}")
        script = os.path.join(cls.work, "crowd.script")
        text, cls.crowded_frames = crowd.generate(cls.SEED, FRAMES)
        with open(script, "w", encoding="utf-8") as f:
            f.write(text)
        cls.markers = e2elib.script_markers(text)
        log = os.path.join(cls.work, "crowd.jsonl")
        args = e2elib.gunsim_command(script, os.path.join(cls.work, "data"), app_version=APP_VERSION,
                                     log_path=log, extra=["--stay-on-exit", "--random-seed", str(cls.SEED),
                                                          "--draw-every", str(DRAW_EVERY)])
        env = dict(os.environ, ASAN_OPTIONS=soak.sanitizer_options())
        started = time.monotonic()
        proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                              timeout=1200)
        cls.seconds = time.monotonic() - started
        cls.run_ = e2elib.Run(args, proc.returncode, proc.stderr, e2elib.read_log(log), log, cls.markers)
        cls.write_summary()

    @classmethod
    def checkpoints(cls):
        frames = {f for name, f in cls.markers.items() if name.startswith("checkpoint_")}
        top, depth, out = None, 0, []
        for e in cls.run_.events:
            if e["type"] == "scene":
                top, depth = e["top"], e["depth"]
            elif e["type"] == "stats" and e["frame"] in frames and e["frame"] >= WARM_UP:
                out.append({"frame": e["frame"], "top": top, "depth": depth, "nodes": e["nodes"]})
        return out

    @classmethod
    def write_summary(cls):
        lines = drops(cls.run_.events)
        summary = {
            "seed": cls.SEED,
            "frames": cls.markers.get("end"),
            "crowded_frames": cls.crowded_frames,
            "seconds": round(cls.seconds, 1),
            "status": cls.run_.status,
            "scene_changes": len(cls.run_.of_type("scene")),
            "screens": sorted({e["top"] for e in cls.run_.of_type("scene") if e["top"]}),
            "inputs_withheld": sum(1 for t in lines if t.startswith("INPUT:")),
            "changes_dropped": sum(1 for t in lines if t.startswith("SCENE:") and " dropped:" in t),
            "pops_refused": sum(1 for t in lines if t.startswith("SCENE: pop refused")),
            "menu_nodes_after_warm_up": sorted({c["nodes"] for c in cls.checkpoints()}),
        }
        with open(os.path.join(cls.work, "crowd-summary.json"), "w", encoding="utf-8") as f:
            json.dump(summary, f, indent=2)
        print("crowd:", json.dumps(summary), file=sys.stderr)

    def test_runs_to_the_end_cleanly(self):
        self.assertEqual(self.run_.status, 0, self.run_.stderr[-3000:])
        self.assertIsNone(self.run_.sanitizer_report(), self.run_.stderr[-3000:])
        self.assertEqual(self.run_.stderr, "")
        stats = [e["frame"] for e in self.run_.of_type("stats")]
        self.assertEqual(stats[-1], self.markers["end"])

    def test_every_scene_change_keeps_to_the_screen_flow(self):
        problems = flow_problems(self.run_.events)
        self.assertEqual(problems[:20], [], f"{len(problems)} in all")
        self.assertGreater(len(self.run_.of_type("scene")), 100)

    def test_inputs_really_crowded_in(self):
        # Otherwise the run proves nothing about the rule.
        self.assertGreaterEqual(self.crowded_frames, FRAMES // 100)
        self.assertTrue(any(t.startswith("INPUT:") for t in drops(self.run_.events)))

    def test_live_nodes_return_to_the_menu_value(self):
        after = self.checkpoints()
        self.assertGreaterEqual(len(after), 5)
        for c in after:
            self.assertEqual((c["top"], c["depth"]), ("ChooseGunType", 1), c)
        self.assertEqual({c["nodes"] for c in after}, {after[0]["nodes"]},
                         [(c["frame"], c["nodes"]) for c in after])


for number, seed in enumerate(SEEDS, 1):
    globals()[f"Crowd{number}"] = type(f"Crowd{number}", (CrowdCase,), {"SEED": seed})
del number, seed


class CrowdScripts(unittest.TestCase):
    """The generator: the same script for the same seed, often several
    inputs in one frame, and every finger up and the app in front whenever
    a frame begins outside an episode."""

    def test_same_seed_same_script(self):
        self.assertEqual(crowd.generate(5, 20_000), crowd.generate(5, 20_000))
        self.assertNotEqual(crowd.generate(5, 20_000)[0], crowd.generate(6, 20_000)[0])

    def frames_of(self, text):
        """The inputs of each frame, in order."""
        frames, current = [], []
        for line in text.splitlines():
            code = line.split("#", 1)[0].split()
            if not code or code[0] in ("stats", "dump-tree", "screenshot"):
                continue
            if code[0] == "wait":
                frames.append(current)
                current = []
            elif code[0] in ("tap", "drag"):
                frames.append(current + [code[0] + "-down"])
                current = [code[0] + "-up"]
            else:
                current.append(code[0])
        return frames + [current]

    def test_two_to_four_inputs_share_a_frame_often(self):
        text, crowded = crowd.generate(5, 30_000)
        inputs = [len(f) for f in self.frames_of(text)]
        together = sum(1 for n in inputs if n >= 2)
        self.assertGreaterEqual(together, 30_000 // 40)
        self.assertGreaterEqual(crowded, 30_000 // 40)
        self.assertGreaterEqual(max(inputs), 4)

    def test_fingers_go_down_and_up_around_the_background(self):
        text, _ = crowd.generate(5, 30_000)
        down, behind, across = set(), False, 0
        for line in text.splitlines():
            code = line.split("#", 1)[0].split()
            if not code:
                continue
            finger = code[3] if len(code) > 3 else "0"
            if code[0] == "touch-down":
                down.add(finger)
            elif code[0] in ("touch-up", "touch-cancel"):
                across += behind and finger in down
                down.discard(finger)
            elif code[0] == "background":
                self.assertFalse(behind)
                behind = True
            elif code[0] == "foreground":
                self.assertTrue(behind)
                behind = False
            elif code[0] in ("tap", "drag"):
                self.assertEqual((down, behind), (set(), False), "a plain action starts from a quiet screen")
        self.assertGreater(across, 10, "fingers lifted while the app is in the background")
        self.assertEqual((down, behind), (set(), False))


if __name__ == "__main__":
    unittest.main(verbosity=2)
