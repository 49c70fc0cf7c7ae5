"""Soak: a long run of a seeded random ("monkey") script on the game, on the
sanitizer build: no crash, no sanitizer report, the scene stack never deeper
than four, every screen reached, and the live node count and the process's
resident memory flat after the first minute of game time.

    GUNSIM=... GUNSIM_ASSETS=... python3 soak.py Soak

The numbers go to standard output and to soak-summary.json in the work folder.

Under AddressSanitizer freed memory waits in a quarantine (256 MB by
default) before it is reused, so resident memory climbs for as long as the
quarantine fills whatever the game does; the run uses a small quarantine so
that what the memory samples show is the game's own use.
"""

import collections
import json
import os
import subprocess
import unittest

import e2elib
import monkey

FRAMES = 100_000
SEED = 20_240_611
# Version 7: nothing is locked and one point completes an unlock bar, so
# random play opens every gun and takes the go-to-gun and next-gun buttons
# too; the locks themselves are the play-through's.
APP_VERSION = 7
WARM_UP = 3600            # one minute of game time at 60 frames a second
# What may still be added after the first minute without a leak: the gun
# pictures and layouts a gun's first visit decodes and keeps (the textures of
# some thirty guns), the allocator's own caches.
RSS_SLACK = 64 << 20      # bytes
DRAW_EVERY = 100          # frames; drawing every frame would take most of the time
SCREENS = {"ChooseGunType", "SelectGun", "Gun", "RevolverGun", "RevolverGunLoadBulletUI", "Gun_07_01",
           "Gun_07_02"}


def sanitizer_options():
    inherited = os.environ.get("ASAN_OPTIONS", "")
    return (inherited + ":" if inherited else "") + "quarantine_size_mb=8"


class Soak(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_Soak")
        cls.script = os.path.join(cls.work, "monkey.script")
        text = monkey.generate(SEED, FRAMES)
        with open(cls.script, "w", encoding="utf-8") as f:
            f.write(text)
        cls.markers = e2elib.script_markers(text)
        log = os.path.join(cls.work, "soak.jsonl")
        args = e2elib.gunsim_command(cls.script, os.path.join(cls.work, "data"), app_version=APP_VERSION,
                                     log_path=log, extra=["--stay-on-exit", "--random-seed", str(SEED),
                                            "--draw-every", str(DRAW_EVERY)])
        env = dict(os.environ, ASAN_OPTIONS=sanitizer_options())
        proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                              timeout=1200)
        cls.run_ = e2elib.Run(args, proc.returncode, proc.stderr, e2elib.read_log(log), log, cls.markers)
        cls.samples = cls.read_samples()
        cls.write_summary()

    @classmethod
    def read_samples(cls):
        """Every stats line with the screen on top when it was taken."""
        top, depth, samples = None, 0, []
        for e in cls.run_.events:
            if e["type"] == "scene":
                top, depth = e["top"], e["depth"]
            elif e["type"] == "stats":
                samples.append({"frame": e["frame"], "top": top, "depth": depth, "nodes": e["nodes"],
                                "rss": e["rss"]})
        return samples

    @classmethod
    def checkpoints(cls):
        frames = {frame for name, frame in cls.markers.items() if name.startswith("checkpoint_")}
        return [s for s in cls.samples if s["frame"] in frames]

    @classmethod
    def write_summary(cls):
        after = [s for s in cls.checkpoints() if s["frame"] >= WARM_UP]
        summary = {
            "frames": cls.samples[-1]["frame"] if cls.samples else 0,
            "status": cls.run_.status,
            "max_depth": max((e["depth"] for e in cls.run_.of_type("scene")), default=0),
            "screens": sorted({e["top"] for e in cls.run_.of_type("scene") if e["top"]}),
            "menu_nodes_after_warm_up": sorted({s["nodes"] for s in after}),
            "rss_mib_at_checkpoints": [round(s["rss"] / (1 << 20), 1) for s in after],
            "max_nodes": max((s["nodes"] for s in cls.samples), default=0),
            "guns_opened": len({e["value"] for e in cls.run_.of_type("analytics") if e["event"] == "gunSelected"}),
            "events": dict(collections.Counter(e["event"] for e in cls.run_.of_type("analytics"))),
        }
        with open(os.path.join(cls.work, "soak-summary.json"), "w", encoding="utf-8") as f:
            json.dump(summary, f, indent=2)
        print("soak:", json.dumps(summary))

    def test_runs_to_the_end_cleanly(self):
        self.assertEqual(self.run_.status, 0, self.run_.stderr[-3000:])
        self.assertIsNone(self.run_.sanitizer_report(), self.run_.stderr[-3000:])
        self.assertEqual(self.run_.stderr, "")

    def test_ran_the_whole_script(self):
        self.assertGreaterEqual(self.markers["end"], 50_000)
        self.assertTrue(self.samples)
        self.assertEqual(self.samples[-1]["frame"], self.markers["end"])

    def test_the_stack_never_deeper_than_four(self):
        depths = [e["depth"] for e in self.run_.of_type("scene")]
        self.assertLessEqual(max(depths), 4)
        self.assertGreaterEqual(min(depths), 1)

    def test_every_screen_and_bottle_mode_were_reached(self):
        tops = {e["top"] for e in self.run_.of_type("scene")}
        self.assertEqual(SCREENS - tops, set())
        modes = {e["value"] for e in self.run_.of_type("analytics") if e["event"] == "changeMode"}
        self.assertIn("bottle", modes)

    def test_live_nodes_flat_after_the_first_minute(self):
        after = [s for s in self.checkpoints() if s["frame"] >= WARM_UP]
        self.assertGreaterEqual(len(after), 10)
        for s in after:
            self.assertEqual((s["top"], s["depth"]), ("ChooseGunType", 1), s)
        # The same screen alone on the stack each time: the same nodes alive.
        self.assertEqual({s["nodes"] for s in after}, {after[0]["nodes"]},
                         [(s["frame"], s["nodes"]) for s in after])

    def test_resident_memory_flat_after_the_first_minute(self):
        after = [s for s in self.checkpoints() if s["frame"] >= WARM_UP]
        first, last = after[0]["rss"], after[-1]["rss"]
        self.assertGreater(first, 0)
        self.assertLessEqual(last - first, RSS_SLACK,
                             [(s["frame"], round(s["rss"] / (1 << 20), 1)) for s in after])


class MonkeyScripts(unittest.TestCase):
    """The generator: the same script for the same seed, long enough, and
    made only of what survives any screen."""

    def test_same_seed_same_script(self):
        self.assertEqual(monkey.generate(11, 20_000), monkey.generate(11, 20_000))
        self.assertNotEqual(monkey.generate(11, 20_000), monkey.generate(12, 20_000))

    def test_frames_and_samples(self):
        text = monkey.generate(5, 50_000)
        markers = e2elib.script_markers(text)
        self.assertGreaterEqual(markers["end"], 50_000)
        checkpoints = sorted(f for name, f in markers.items() if name.startswith("checkpoint_"))
        self.assertGreaterEqual(len(checkpoints), 50_000 // monkey.CHECKPOINT_EVERY)
        self.assertEqual(checkpoints[-1], markers["end"])
        stats = sum(1 for line in text.splitlines() if line.split("#")[0].strip() == "stats")
        self.assertGreaterEqual(stats, 50_000 // monkey.STATS_EVERY)

    def test_uses_every_kind_of_input_and_no_member_names(self):
        commands = {line.split()[0] for line in monkey.generate(5, 50_000).splitlines()
                    if line.strip() and not line.startswith("#")}
        for command in ("tap", "drag", "touch-down", "touch-up", "touch-cancel", "key", "background",
                        "foreground", "wait", "stats"):
            self.assertIn(command, commands)
        self.assertNotIn("tap-member", commands)
        self.assertNotIn("quit", commands)

    def test_background_always_comes_back(self):
        state = "front"
        for line in monkey.generate(9, 30_000).splitlines():
            if line == "background":
                self.assertEqual(state, "front")
                state = "back"
            elif line == "foreground":
                self.assertEqual(state, "back")
                state = "front"
        self.assertEqual(state, "front")


if __name__ == "__main__":
    unittest.main(verbosity=2)
