#!/usr/bin/python3
"""Writes a random play script in which inputs crowd into single frames, the
same for the same seed.

    crowd.py --seed 7 --frames 50000 > crowd.script

It plays like monkey.py (hot spots, drags, holds, the back key, the tour of
every screen at the start, a walk back to the menu and a `stats` sample at
every checkpoint), and about half of its actions are crowded episodes: one
to four frames, each given two to four inputs with no frame between them
(fingers going down, moving, lifting or being cancelled on the hot spots of
any screen, up to four at once; the back key; the app going to the
background and coming back, with fingers down and lifted in between). An
episode ends with a frame in which every finger still down is lifted and
the app is back in front, so that the plain actions and the checkpoints
start from a quiet screen.
"""

import argparse
import sys

import monkey

FINGERS = 4


class Crowd(monkey.Monkey):
    def __init__(self, seed):
        super().__init__(seed)
        self.down = {}            # finger id -> where it is
        self.behind = False       # the app is in the background
        self.crowded_frames = 0   # frames given two to four inputs

    def spot(self):
        if self.rng.random() < 0.85:
            return self.pick(self.pick(list(monkey.HOT_TAPS.values())))
        return self.anywhere()

    def near(self, point):
        x, y = point
        return (min(monkey.WIDTH - 1, max(0, x + self.whole(-12, 12))),
                min(monkey.HEIGHT - 1, max(0, y + self.whole(-12, 12))))

    # --- one input, with no frame after it ---------------------------------------------------

    def finger_down(self):
        finger = self.pick([i for i in range(FINGERS) if i not in self.down])
        self.down[finger] = self.spot()
        self.emit(f"touch-down {self.down[finger][0]} {self.down[finger][1]} {finger}")

    def finger_ends(self, how):
        finger = self.pick(sorted(self.down))
        x, y = self.down.pop(finger)
        if how == "up" and self.rng.random() < 0.3:
            x, y = self.near((x, y))
        self.emit(f"touch-{how} {x} {y} {finger}")

    def finger_moves(self):
        finger = self.pick(sorted(self.down))
        self.down[finger] = self.near(self.down[finger])
        self.emit(f"touch-move {self.down[finger][0]} {self.down[finger][1]} {finger}")

    def switch_app(self):
        self.emit("foreground" if self.behind else "background")
        self.behind = not self.behind

    def one_input(self):
        choices = [(3, self.back), (1 if not self.behind else 3, self.switch_app)]
        if len(self.down) < FINGERS:
            choices.append((6, self.finger_down))
        if self.down:
            choices += [(6, lambda: self.finger_ends("up")), (2, self.finger_moves),
                        (1, lambda: self.finger_ends("cancel"))]
        roll = self.rng.random() * sum(w for w, _ in choices)
        for weight, action in choices:
            roll -= weight
            if roll < 0:
                action()
                return

    # --- episodes --------------------------------------------------------------------------------

    def crowded(self):
        for _ in range(self.whole(1, 4)):
            for _ in range(self.whole(2, 4)):
                self.one_input()
            self.crowded_frames += 1
            self.wait(self.whole(1, 3))
        self.settle()

    def settle(self):
        """Every finger up and the app in front, in one frame."""
        for finger in sorted(self.down):
            x, y = self.down[finger]
            self.emit(f"touch-up {x} {y} {finger}")
        self.down.clear()
        if self.behind:
            self.switch_app()
        self.wait(1)

    ACTIONS = [  # (weight, action)
        (45, crowded), (25, monkey.Monkey.hot_tap), (5, monkey.Monkey.random_tap), (5, monkey.Monkey.hold),
        (6, monkey.Monkey.hot_drag), (8, monkey.Monkey.back), (6, monkey.Monkey.idle),
    ]


def generate(seed, frames):
    """The script's text and the number of crowded frames in it."""
    crowd = Crowd(seed)
    text = crowd.generate(frames)
    return text, crowd.crowded_frames


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--frames", type=int, default=50000)
    parser.add_argument("--out", help="file to write (default: standard output)")
    args = parser.parse_args(argv)
    text, _ = generate(args.seed, args.frames)
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
