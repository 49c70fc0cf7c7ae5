"""Inputs that arrive in the same frame: the cases that once crashed or froze
the game, each played from the category menu and judged by its event log.

Every row is played twice: with the inputs together, and as a reference
with the input that must be dropped left out. The run with them together
must leave the stack the row names, log which input was dropped and why, end
cleanly, and otherwise tell the outside world exactly what the reference
does (analytics, ads, vibration, settings, scene changes, frame by frame):
the input that took effect behaves as it does alone.

    GUNSIM=... GUNSIM_ASSETS=... python3 sameframe.py SameFrame
"""

import os
import unittest
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

import e2elib

APP_VERSION = 7     # nothing locked: every preview opens, no guide covers the browser
MENU = "ChooseGunType"
BROWSER = "SelectGun"

# Window pixels on 1280x720 of what the rows touch.
CATEGORY_01, CATEGORY_02 = (160, 275), (480, 275)
BROWSER_BACK = (66, 64)
LEFT_PREVIEW = (356, 332)
MAGAZINE_ROW = (108, 580)           # the revolver's magazine: opens the loading screen
CHAMBER_1, CHAMBER_2 = (461, 230), (582, 300)
LOADING_BACK = (70, 70)

WHERE = {
    "menu": ["wait 6"],
    "browser": ["wait 6", "tap-member btn_type_01", "wait 30"],
    "revolver": ["wait 6", "tap-member btn_type_02", "wait 30", "tap-member sp_gun 1", "wait 30"],
}


def at(command, point, finger=None):
    return f"{command} {point[0]} {point[1]}" + ("" if finger is None else f" {finger}")


@dataclass
class Row:
    name: str
    where: str
    together: list      # the lines of the frame in question; the last one is marked
    dropped: list       # indexes into `together` of the lines the reference leaves out
    stack: list         # the stack once the frame's changes are applied
    line: str           # the one log line that names what was dropped, and why
    then: list          # what the player does next
    final: list         # the stack at the end (None: wherever the reference ends)

    def script(self, reference):
        lines = list(WHERE[self.where])
        body = [line for i, line in enumerate(self.together) if not (reference and i in self.dropped)]
        body[-1] += "  # @together"
        # A finger whose lift the reference leaves out is lifted a little
        # later, in both runs alike (lifting a finger that is up does nothing).
        assert self.then[0].startswith("wait ")
        lifts = [line.replace("touch-down", "touch-up") for line in self.together if line.startswith("touch-down")]
        return "\n".join(lines + body + self.then[:1] + lifts + self.then[1:]) + "\n"


def withheld(what, screen):
    return f"INPUT: {what} withheld from {screen}: a scene change is queued"


REVOLVER_STACK = [MENU, BROWSER, "RevolverGun"]
LOADING_STACK = REVOLVER_STACK + ["RevolverGunLoadBulletUI"]
CHAMBER_TAPS = ["wait 30", at("tap", CHAMBER_1), "wait 10", at("tap", CHAMBER_2), "wait 10"]

ROWS = [
    Row("revolver: the back key, and a touch on the magazine row", "revolver",
        ["key back", at("touch-down", MAGAZINE_ROW), "wait 1", at("touch-up", MAGAZINE_ROW)], [1, 3],
        # The chamber taps that once read a freed cylinder land on the
        # browser now; what they open there depends on its layout, so the
        # end is left to the comparison with the reference.
        [MENU, BROWSER], withheld("touch 0 began", "RevolverGun"),
        CHAMBER_TAPS, None),
    Row("revolver: a touch on the magazine row, then the back key", "revolver",
        [at("touch-down", MAGAZINE_ROW), "key back", "wait 1", at("touch-up", MAGAZINE_ROW)], [1],
        LOADING_STACK, withheld("key 6 pressed", "RevolverGun"),
        CHAMBER_TAPS + [at("tap", LOADING_BACK), "wait 30"], REVOLVER_STACK),
    Row("browser: the back button's release, and the back key", "browser",
        [at("touch-down", BROWSER_BACK), "wait 1", at("touch-up", BROWSER_BACK), "key back"], [3],
        [MENU], withheld("key 6 pressed", BROWSER),
        ["wait 30", "tap-member btn_type_03", "wait 30"], [MENU, BROWSER]),
    Row("browser: the back key, then the back button's release", "browser",
        [at("touch-down", BROWSER_BACK), "wait 1", "key back", at("touch-up", BROWSER_BACK)], [3],
        [MENU], withheld("touch 0 ended", BROWSER),
        ["wait 30", "tap-member btn_type_03", "wait 30"], [MENU, BROWSER]),
    Row("menu: two fingers on two category buttons", "menu",
        [at("touch-down", CATEGORY_01, 0), at("touch-down", CATEGORY_02, 1), "wait 1",
         at("touch-up", CATEGORY_01, 0), at("touch-up", CATEGORY_02, 1)], [1, 4],
        [MENU, BROWSER], withheld("touch 1 ended", MENU),
        ["wait 30", "key back", "wait 30"], [MENU]),
    Row("revolver: two fingers on the magazine row", "revolver",
        [at("touch-down", MAGAZINE_ROW, 0), at("touch-down", (MAGAZINE_ROW[0] + 16, MAGAZINE_ROW[1]), 1),
         "wait 1", at("touch-up", MAGAZINE_ROW, 0), at("touch-up", (MAGAZINE_ROW[0] + 16, MAGAZINE_ROW[1]), 1)],
        [1, 4], LOADING_STACK, withheld("touch 1 began", "RevolverGun"),
        CHAMBER_TAPS + [at("tap", LOADING_BACK), "wait 30"], REVOLVER_STACK),
    Row("browser: the back key, as a gun preview is released", "browser",
        [at("touch-down", LEFT_PREVIEW), "wait 1", "key back", at("touch-up", LEFT_PREVIEW)], [3],
        [MENU], withheld("touch 0 ended", BROWSER),
        ["wait 30", "tap-member btn_type_01", "wait 30"], [MENU, BROWSER]),
    Row("browser: a gun preview released, then the back key", "browser",
        [at("touch-down", LEFT_PREVIEW), "wait 1", at("touch-up", LEFT_PREVIEW), "key back"], [3],
        [MENU, BROWSER, "Gun"], withheld("key 6 pressed", BROWSER),
        ["wait 30", "key back", "wait 30"], [MENU, BROWSER]),
    Row("browser: the back button lifted in the background, the back key on coming back", "browser",
        [at("touch-down", BROWSER_BACK), "wait 1", "background", at("touch-up", BROWSER_BACK), "foreground",
         "key back"], [5],
        [MENU], withheld("key 6 pressed", BROWSER),
        ["wait 30", "tap-member btn_type_03", "wait 30"], [MENU, BROWSER]),
]


def stacks(events):
    """(frame, stack of screen names) after every scene event, the stack
    rebuilt from the actions and the tops they report."""
    stack, out = [], []
    for e in events:
        if e["type"] != "scene":
            continue
        action, top = e["action"], e["top"]
        if action in ("run", "push"):
            stack.append(top)
        elif action == "replace":
            stack[-1:] = [top]
        elif action == "pop":
            stack.pop()
        if stack and top is not None:
            stack[-1] = top
        if len(stack) != e["depth"]:
            raise AssertionError(f"frame {e['frame']}: depth {e['depth']} but the actions give {stack}")
        out.append((e["frame"], list(stack)))
    return out


def stack_at(events, frame):
    last = []
    for f, stack in stacks(events):
        if f > frame:
            break
        last = stack
    return last


def drops(run):
    """The log lines in which the engine says it dropped or held back something."""
    return [e["text"] for e in run.of_type("log") if e["text"].startswith(("INPUT:", "SCENE:"))]


def play_row(work, row, reference):
    name = ("ref-" if reference else "") + "".join(c if c.isalnum() else "_" for c in row.name)[:60]
    script = os.path.join(work, name + ".script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(row.script(reference))
    return e2elib.run_gunsim(script, os.path.join(work, name + "-data"), os.path.join(work, name + ".jsonl"),
                             app_version=APP_VERSION, extra=["--draw-every", "0", "--random-seed", "1"],
                             timeout=300)


class SameFrame(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        work = e2elib.work_dir("e2e_SameFrame")
        jobs = [(row, reference) for row in ROWS for reference in (False, True)]
        with ThreadPoolExecutor(max_workers=2) as pool:
            runs = list(pool.map(lambda job: play_row(work, *job), jobs))
        cls.runs = {(row.name, reference): run for (row, reference), run in zip(jobs, runs)}

    def test_every_row(self):
        for row in ROWS:
            with self.subTest(row.name):
                run, reference = self.runs[(row.name, False)], self.runs[(row.name, True)]
                for r in (run, reference):
                    self.assertEqual(r.status, 0, r.stderr[-3000:])
                    self.assertIsNone(r.sanitizer_report(), r.stderr[-3000:])
                    self.assertEqual(r.stderr, "")
                frame = run.at("together")
                self.assertEqual(stack_at(run.events, frame + 1), row.stack)
                if row.final is not None:
                    self.assertEqual(stacks(run.events)[-1][1], row.final)
                self.assertTrue(all(stack for _, stack in stacks(run.events)), "the stack was empty")
                self.assertEqual(drops(run), [row.line])
                self.assertEqual(drops(reference), [])
                self.assertEqual([(e.frame, e.text) for e in run.trace],
                                 [(e.frame, e.text) for e in reference.trace])


if __name__ == "__main__":
    unittest.main(verbosity=2)
