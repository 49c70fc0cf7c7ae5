#!/usr/bin/python3
"""Writes a random play script for gunsim, the same for the same seed.

    monkey.py --seed 7 --frames 50000 > monkey.script

The script taps, drags, holds, presses back, goes to the background and
comes back, and asks for `stats` (live nodes, resident memory) at fixed
frame intervals. At every checkpoint it first walks back to the category
menu, so that those samples all see the same screen: a run that gives back
what it builds has the same number of live nodes at each of them. Pure random touches rarely get past the first screens, so
most actions aim at the places where the game's screens put their buttons
and touch areas on a 1280x720 window (the hot spots below); a random
touch, drag or hold anywhere fills the rest. Nothing is tapped by member
name: a member that is not on screen would stop the run.

Every script opens with the same short tour of every screen (each
category's first gun, bottle mode, the revolver's loading screen, the rocket
fired, the bomb set off), so that what the game builds once and keeps (the
textures it draws, the sounds it decodes) is in place before the first
minute of game time is over.

The menu's back key asks the Java side to leave; the soak runs gunsim with
--stay-on-exit, so the run goes on at the menu as if the player stayed.
Only Python's random() is drawn from, whose sequence for a seed is fixed.
"""

import argparse
import random
import sys

WIDTH, HEIGHT = 1280, 720
STATS_EVERY = 600
CHECKPOINT_EVERY = 3000

# Window pixels (origin top-left) of what the screens offer.
HOT_TAPS = {
    "menu": [(160, 275), (480, 275), (800, 275), (1120, 275), (160, 485), (480, 485), (800, 485), (1120, 485)],
    "browser": [(356, 332), (923, 332), (70, 340), (1210, 340), (66, 64)],
    "range": [(700, 300), (500, 250), (900, 350), (108, 580), (1210, 450), (1216, 64), (1186, 232),
              (1186, 298), (1096, 396), (390, 478), (640, 478), (890, 478), (166, 228), (640, 222)],
    "revolver": [(950, 560), (108, 580), (700, 300)],
    "loading": [(461, 230), (582, 300), (582, 440), (461, 510), (340, 440), (340, 300), (761, 455),
                (990, 455), (1143, 455), (70, 70)],
}
HOT_DRAGS = [
    ((524, 580), (1060, 280), 30),   # the rocket onto its launcher
    ((653, 182), (953, 182), 20),   # the bomb's ring to the right
    ((900, 360), (300, 360), 20),   # a browser page forward
    ((300, 360), (900, 360), 20),   # and back
    ((700, 300), (760, 300), 8),    # a short slide on a range
]
HOLD_SPOTS = [(700, 300), (600, 400), (850, 250)]


class Monkey:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.lines = []
        self.frame = 0
        self.next_stats = 0
        self.checkpoints = 0

    def uniform(self, low, high):
        return low + (high - low) * self.rng.random()

    def whole(self, low, high):
        """A whole number from low to high, both included."""
        return low + int(self.rng.random() * (high - low + 1))

    def pick(self, items):
        return items[int(self.rng.random() * len(items))]

    def emit(self, line, frames=0):
        self.lines.append(line)
        self.frame += frames
        while self.frame >= self.next_stats:
            self.lines.append("stats")
            self.next_stats += STATS_EVERY

    def wait(self, frames):
        if frames > 0:
            self.emit(f"wait {frames}", frames)

    def anywhere(self):
        return round(self.uniform(0, WIDTH - 1)), round(self.uniform(0, HEIGHT - 1))

    # --- actions ---------------------------------------------------------------------------

    def hot_tap(self):
        x, y = self.pick(self.pick(list(HOT_TAPS.values())))
        self.emit(f"tap {x} {y}", 1)

    def random_tap(self):
        x, y = self.anywhere()
        self.emit(f"tap {x} {y}", 1)

    def hold(self):
        x, y = self.pick(HOLD_SPOTS)
        self.emit(f"touch-down {x} {y}")
        self.wait(self.whole(2, 150))
        if self.rng.random() < 0.1:
            # A cancelled touch does not stop automatic fire; the next touch's end does.
            self.emit(f"touch-cancel {x} {y}")
            self.wait(self.whole(1, 60))
            self.emit(f"tap {x} {y}", 1)
        else:
            self.emit(f"touch-up {x} {y}")

    def hot_drag(self):
        (x1, y1), (x2, y2), frames = self.pick(HOT_DRAGS)
        self.emit(f"drag {x1} {y1} {x2} {y2} {frames}", frames)

    def random_drag(self):
        (x1, y1), (x2, y2) = self.anywhere(), self.anywhere()
        frames = self.whole(1, 40)
        self.emit(f"drag {x1} {y1} {x2} {y2} {frames}", frames)

    def back(self):
        self.emit("key back")

    def background(self):
        self.emit("background")
        self.wait(self.whole(1, 120))
        self.emit("foreground")

    def two_fingers(self):
        (x1, y1), (x2, y2) = self.pick(HOLD_SPOTS), self.anywhere()
        self.emit(f"touch-down {x1} {y1} 0")
        self.wait(self.whole(1, 20))
        self.emit(f"touch-down {x2} {y2} 1")
        self.wait(self.whole(1, 40))
        self.emit(f"touch-up {x2} {y2} 1")
        self.wait(self.whole(1, 20))
        self.emit(f"touch-up {x1} {y1} 0")

    def idle(self):
        self.wait(self.whole(1, 120))

    def tour(self):
        """Every screen once, in the first minute."""
        self.emit("# the tour: every screen once")
        self.wait(10)
        menu, (left, right) = HOT_TAPS["menu"], HOT_TAPS["browser"][:2]
        for n, (x, y) in enumerate(menu):
            self.emit(f"tap {x} {y}", 1)
            self.wait(40)
            self.emit(f"tap {left[0]} {left[1]}", 1)
            self.wait(40)
            if n == 0:    # pistols: a shot, bottle mode and back
                self.emit("tap 700 300", 1)
                self.wait(20)
                self.emit("tap 1210 450", 1)
                self.wait(120)
                self.emit("tap 1210 450", 1)
                self.wait(20)
            elif n == 1:  # revolvers: a pull, the loading screen
                self.emit("tap 700 300", 1)
                self.wait(20)
                self.emit("tap 108 580", 1)
                self.wait(40)
                self.emit("tap 461 230", 1)
                self.wait(10)
                self.emit("tap 70 70", 1)
                self.wait(40)
            elif n == 7:  # explosives: the rocket fired, then the bomb
                self.emit("drag 524 580 1060 280 30", 30)
                self.wait(30)
                self.emit("tap 640 360", 1)
                self.wait(150)
                self.emit("key back")
                self.wait(30)
                self.emit(f"tap {right[0]} {right[1]}", 1)
                self.wait(40)
                self.emit("drag 653 182 953 182 20", 20)
                self.wait(200)
            else:
                self.emit("tap 700 300", 1)
                self.wait(20)
            self.emit("key back")
            self.wait(30)
            self.emit("key back")
            self.wait(30)

    def checkpoint(self):
        """Back to the menu from wherever the run stands (the revolver's
        loading screen leaves by its back item only), then a sample."""
        self.emit("# checkpoint: back to the menu")
        self.emit("tap 70 70", 1)
        self.wait(30)
        for _ in range(3):
            self.emit("key back")
            self.wait(30)
        self.checkpoints += 1
        self.lines.append(f"stats  # @checkpoint_{self.checkpoints}")

    ACTIONS = [  # (weight, action)
        (40, hot_tap), (12, random_tap), (10, hold), (8, hot_drag), (4, random_drag), (12, back),
        (3, background), (3, two_fingers), (8, idle),
    ]

    def generate(self, frames):
        self.emit(f"# monkey script: {frames} frames or more")
        total = sum(w for w, _ in self.ACTIONS)
        next_checkpoint = CHECKPOINT_EVERY
        self.tour()
        while self.frame < frames:
            if self.frame >= next_checkpoint:
                self.checkpoint()
                next_checkpoint += CHECKPOINT_EVERY
            roll = self.rng.random() * total
            for weight, action in self.ACTIONS:
                roll -= weight
                if roll < 0:
                    action(self)
                    break
            self.wait(self.whole(1, 20))
        self.checkpoint()
        self.lines.append("# @end")
        return "\n".join(self.lines) + "\n"


def generate(seed, frames):
    return Monkey(seed).generate(frames)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--frames", type=int, default=50000)
    parser.add_argument("--out", help="file to write (default: standard output)")
    args = parser.parse_args(argv)
    text = generate(args.seed, args.frames)
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
