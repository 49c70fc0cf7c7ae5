"""Damaged game data, swept: every file of the generated assets (and, in a
packed tree, the index and every archive) damaged in turn -- deleted,
emptied, cut in half, replaced by seeded random bytes -- and a short run
through the menu, a browser and a range on each. No run may crash (a
signal, a sanitizer report) or hang (the timeout); each ends in play (status
0, nothing on standard error) or refused (status 2, one "gunsim:" line).

Files that one screen reads together are damaged together, one run per
group and kind of damage: a category's gun layouts and pictures with that
category's walk; each file the launch checks on its own, since it stops the
run before anything else is read. A failing group names its files; damage
them one by one by hand to find the one.

The suite's form damages each group two ways of the four: one that takes
the file away (deleted or emptied) and one that spoils what is in it (cut in
half or random), alternating from group to group, so every group and every
kind of damage is run and the four entries together cost half the whole
sweep. SWEEP_ALL=1 damages every group all four ways.

Run one kind:  GUNSIM=... GUNSIM_ASSETS=... GUNSIM_PACKED=... python3 sweep.py Deleted
All kinds:     python3 sweep.py
The whole sweep: SWEEP_ALL=1 python3 sweep.py
"""

import os
import random
import shutil
import subprocess
import sys
import unittest
import zlib
from concurrent.futures import ThreadPoolExecutor

import e2elib

PARALLEL = int(os.environ.get("SWEEP_PARALLEL", "3"))
EVERY_GROUP = os.environ.get("SWEEP_ALL", "0") == "1"
TIMEOUT = 180
CATEGORIES = ["01", "02", "03", "04", "05", "06", "07", "08"]
# Checked by the host before the launch: each on its own, or it would hide the rest.
LAUNCH_FILES = ["data/config.plist", "ccb/Preload.ccbi", "ccb/UI/ChooseGunType.ccbi"]


def walk_script(category):
    """The menu, the category's browser paged through, its first gun's screen:
    shots, a drag (the rocket's), the bottle button and a shot, then back
    out. Members are tapped only to get from screen to screen; a screen that
    lost the member ends the run with the script's one line, which counts as
    refused."""
    shots = "tap 700 300\nwait 10\n" * 3
    return (f"wait 40\ntap-member btn_type_{category}\nwait 30\n"
            "drag 900 360 300 360 20\nwait 30\ndrag 900 360 300 360 20\nwait 30\n"
            "drag 300 360 900 360 20\nwait 20\ndrag 300 360 900 360 20\nwait 30\n"
            "tap-member sp_gun 1\nwait 30\n" + shots +
            "drag 524 580 1060 280 30\nwait 20\ntap 640 360\nwait 20\n"
            "tap 1210 450\nwait 13\ntap 700 300\nwait 30\n"
            "key back\nwait 30\nkey back\nwait 30\n")


def gun_script():
    """A gun's screen opened with --gun: shots, the rocket's drag and the
    bomb's, the bottle button and a shot, back."""
    return ("wait 30\n" + "tap 700 300\nwait 10\n" * 3 +
            "drag 524 580 1060 280 30\nwait 20\ntap 640 360\nwait 20\n"
            "drag 653 182 953 182 20\nwait 30\n"
            "tap 1210 450\nwait 13\ntap 700 300\nwait 30\nkey back\nwait 30\n")


def category_of(path):
    """The category whose screens read `path`; "01" for what every screen shares."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[:2] in (["ccb", "Gun"], ["img", "gun"]):
        return parts[2]
    if "Revolver" in path or "LoadBullet" in path:
        return "02"
    return "01"


def category_part(path):
    """A category's files fall in two groups: what its browser and first
    gun's screen are built from (its previews, the gun's layout and its
    flash; damaged, they stop the walk there), and the rest, which the walk
    reaches through them: the other guns' layouts, shells and pictures."""
    category = path.split("/")[2]
    name = os.path.basename(path)
    if name.startswith(("gun_preview_", f"gun_{category}_fire")) or name in (f"gun_{category}_01.ccbi",
                                                                          f"LoadBullet_{category}_01.ccbi"):
        return f"category {category} screens"
    return f"category {category} parts"


def loose_groups(root):
    """(name, files, category, --gun or None) for the loose tree."""
    files = sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
    groups = {}
    for path in files:
        if path in LAUNCH_FILES:
            key = path
        elif path.startswith(("ccb/Gun/", "img/gun/")):
            key = category_part(path)
        elif path.endswith((".ogg", ".mp3")):
            key = "sounds"
        elif path.startswith("img/"):
            key = "sheet " + os.path.dirname(path)  # a sheet's picture and its frames
        else:
            key = path
        groups.setdefault(key, []).append(path)
    out = []
    for key, paths in sorted(groups.items()):
        category = category_of(paths[0])
        out.append((key, paths, category, None))
        if key.endswith(" parts"):
            out.append((key + " by --gun", paths, category, f"{category}:01"))
    return out


def packed_groups(root):
    return [(name, [name], "01", None) for name in sorted(os.listdir(root))]


def damage(path, kind, seed):
    if kind == "deleted":
        os.remove(path)
        return
    with open(path, "rb") as f:
        data = f.read()
    if kind == "emptied":
        data = b""
    elif kind == "halved":
        data = data[:len(data) // 2]
    elif kind == "random":
        data = random.Random(seed).randbytes(max(len(data), 16))
    with open(path, "wb") as f:
        f.write(data)


def outcome_problem(status, err):
    """What is wrong with how a run ended; None when it is one of the two good endings."""
    if any(mark in err for mark in e2elib.SANITIZER_MARKS):
        return "sanitizer report"
    if status < 0:
        return f"killed by signal {-status}"
    if status == 0:
        return None if err == "" else "played, but wrote to standard error"
    if status == 2:
        lines = err.splitlines()
        return None if len(lines) == 1 and lines[0].startswith("gunsim: ") else "status 2 without one gunsim line"
    return f"status {status}"


class Sweep:
    KIND = None
    PARITY = None  # the groups, by number, this kind damages in the suite's form

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir(f"e2e_Sweep_{cls.KIND}")
        cases = [("loose", e2elib.ASSETS, g) for g in loose_groups(e2elib.ASSETS)]
        if e2elib.PACKED and os.path.isdir(e2elib.PACKED):
            cases += [("packed", e2elib.PACKED, g) for g in packed_groups(e2elib.PACKED)]
        scripts = {}
        for category in CATEGORIES:
            scripts[category] = os.path.join(cls.work, f"walk_{category}.script")
            with open(scripts[category], "w") as f:
                f.write(walk_script(category))
        scripts["gun"] = os.path.join(cls.work, "gun.script")
        with open(scripts["gun"], "w") as f:
            f.write(gun_script())
        cls.scripts = scripts
        numbered = [(n, case) for n, case in enumerate(cases) if EVERY_GROUP or n % 2 == cls.PARITY]
        with ThreadPoolExecutor(PARALLEL) as pool:
            cls.results = list(pool.map(cls.run_case, numbered))
        cls.controls = [cls.run_case((f"control-{tree}", (tree, source, ("undamaged", [], "01", None))))
                        for tree, source in (("loose", e2elib.ASSETS), ("packed", e2elib.PACKED))]
        ended = {}
        for _, status, err, problem, _ in cls.results:
            how = problem or ("played" if status == 0 else "refused: " + err.split(":")[1].strip()[:40])
            ended[how] = ended.get(how, 0) + 1
        print(f"sweep {cls.KIND}: {len(cls.results)} runs: {ended}", file=sys.stderr)

    @classmethod
    def run_case(cls, numbered):
        number, (tree, source, (name, files, category, gun)) = numbered
        case_dir = os.path.join(cls.work, f"case{number}")
        root = os.path.join(case_dir, "assets")
        shutil.copytree(source, root)
        for path in files:
            damage(os.path.join(root, path), cls.KIND, zlib.crc32(path.encode()))
        args = [e2elib.GUNSIM, "--headless", "--assets", root, "--data-dir", os.path.join(case_dir, "data"),
                "--script", cls.scripts["gun" if gun else category], "--event-log", os.path.join(case_dir, "events.jsonl"),
                "--draw-every", "5", "--random-seed", "1"] + (["--gun", gun] if gun else [])
        label = f"{tree} {name} {cls.KIND} ({', '.join(files[:4])}{' ...' if len(files) > 4 else ''})"
        try:
            proc = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TIMEOUT)
            status, err = proc.returncode, proc.stderr.decode("utf-8", "backslashreplace")
            problem = outcome_problem(status, err)
        except subprocess.TimeoutExpired:
            status, err, problem = None, "", f"no end within {TIMEOUT} s"
        screens = []
        if problem is None and os.path.exists(os.path.join(case_dir, "events.jsonl")):
            screens = [e["top"] for e in e2elib.read_log(os.path.join(case_dir, "events.jsonl"))
                       if e["type"] == "scene" and e["action"] == "push"]
        if problem is None:
            shutil.rmtree(case_dir, ignore_errors=True)
        return label, status, err, problem, screens

    def test_every_damaged_group_plays_or_is_refused(self):
        failures = [f"{label}: {problem}\n{err[-1500:]}" for label, _, err, problem, _ in self.results if problem]
        if failures:
            self.fail(f"{len(failures)} of {len(self.results)} runs went wrong:\n\n" + "\n\n".join(failures))

    def test_the_walk_plays_on_undamaged_assets(self):
        for label, status, err, _, screens in self.controls:
            self.assertEqual((status, err), (0, ""), label)
            self.assertEqual(screens, ["SelectGun", "Gun"], label)


class Deleted(Sweep, unittest.TestCase):
    KIND = "deleted"
    PARITY = 0


class Emptied(Sweep, unittest.TestCase):
    KIND = "emptied"
    PARITY = 1


class Halved(Sweep, unittest.TestCase):
    KIND = "halved"
    PARITY = 1


class Random(Sweep, unittest.TestCase):
    KIND = "random"
    PARITY = 0


if __name__ == "__main__":
    unittest.main(verbosity=2)
