"""The screens at every width a phone or tablet gives them: 960 points (4:3)
to 1560 (long phones), the height being 720 whatever the screen.

Each width plays scripts/layouts.script headless on a frame of that width and
720 pixels (so a pixel is a point) and judges its dump-trees and pictures:

- what the layouts place (buttons, menu items, texts, the gun cards) lies
  wholly inside the visible area, and no two of them overlap;
- the menu, the browser, a range and the revolver's two screens look as
  their reference pictures under tests/e2e/reference/ (quarter size,
  compared with a small tolerance).

The menu, the browser and a range are also pictured on a screen of twice the
pixels each way (a 2560x1440 frame, the 1280-point design at two pixels a
point), the pictures a high-density browser page is compared with.

To make the reference pictures again after a deliberate change of a layout or
of the art, run the test with E2E_UPDATE_REFERENCES=1 (it writes them and
passes), look at them, and commit them:

    E2E_UPDATE_REFERENCES=1 ctest -R e2e_layouts
"""

import json
import os
import sys
import unittest

import e2elib

try:
    from PIL import Image, ImageChops
except ImportError:  # Debian's python3-pil, which the asset generator needs too
    Image = None

WIDTHS = (960, 1024, 1280, 1440, 1560)
# the revolver's two screens for their art: the range's closed cylinder, the
# loading screen's open one with its knobs whole and its instructions
PICTURED = {width: ("menu", "browser", "range", "revolver", "revolver-loading") for width in (960, 1280, 1560)}
# The screen of twice the pixels: its frame, the design's points across it,
# and its pictures, named menu-2560x1440.png and so on.
DENSE_FRAME, DENSE_SCALE = (2560, 1440), 2
DENSE_PICTURED = ("menu", "browser", "range")
REFERENCES = os.path.join(e2elib.HERE, "reference")
SHRINK = 4
# A picture matches when at most this share of its (shrunk) pixels differ by
# more than PIXEL_TOLERANCE in a channel: room for rounding, none for a moved
# button or a missing card.
PIXEL_TOLERANCE = 24
SHARE_TOLERANCE = 0.002

SCREENS = ("menu", "browser", "range", "reload", "revolver", "revolver_loading", "rocket", "bomb")
PLACED_CLASSES = ("ControlButton", "MenuItemImage")
# Member sprites that stand for something a player must see whole.
PLACED_MEMBERS = ("sp_gun_bg", "sp_gun_locak", "sp_loaded_bullet_1", "sp_loaded_bullet_2", "sp_loaded_bullet_3",
                  "sp_loaded_bullet_4", "sp_loaded_bullet_5", "sp_loaded_bullet_6", "sp_bullet_1", "sp_bullet_2",
                  "sp_bullet_3", "sp_bullet_4", "sp_bullet_5", "sp_bullet_6", "loadingbar", "gunRounder")
# Sprites drawn on a card by design (the lock on a locked gun's card): they
# must be seen whole, but may lie over what they mark.
ON_TOP = ("sp_gun_locak",)
EDGE = 1.0  # points a box may reach past the screen's edge (anti-aliased rims)


def placed(tree, width):
    """The nodes a layout places for the player to see: shown buttons, menu
    items, texts and the members above, on this screen (a cell of another page
    lies beyond the screen's edge: its centre is off the screen)."""
    out = []
    for node in tree.nodes:
        if not node["shown"] or node["opacity"] == 0:
            continue
        x, y, w, h = node["box"]
        if w <= 0 or h <= 0 or not 0 <= x + w / 2 <= width:
            continue
        if w >= width and h >= 720:
            continue  # a touch shield over the whole screen, not something to see
        is_text = node["class"] == "Label" and node.get("text", "").strip()
        if node["class"] in PLACED_CLASSES or is_text or node["member"] in PLACED_MEMBERS:
            out.append(node)
    return out


def describe(node):
    what = node["member"] or node.get("text") or node["class"]
    return f"{node['class']} {what!r} at {node['box']}"


def overlap(a, b):
    ax, ay, aw, ah = a["box"]
    bx, by, bw, bh = b["box"]
    return min(ax + aw, bx + bw) - max(ax, bx) > EDGE and min(ay + ah, by + bh) - max(ay, by) > EDGE


def modal_layers(tree, width):
    """How many dimming layers over the whole screen were drawn before each
    node: a popup or panel dims what it covers, so what lies under a dim is
    background to what is drawn over it, and may be covered by it."""
    depth, out = 0, {}
    for node in tree.nodes:
        out[id(node)] = depth
        x, y, w, h = node["box"]
        if node["class"] == "LayerColor" and node["shown"] and node["opacity"] > 0 and w >= width and h >= 720:
            depth += 1
    return out


def layout_faults(tree, width):
    nodes = placed(tree, width)
    layer = modal_layers(tree, width)
    faults = []
    for n in nodes:
        x, y, w, h = n["box"]
        if x < -EDGE or y < -EDGE or x + w > width + EDGE or y + h > 720 + EDGE:
            faults.append(f"cut off: {describe(n)}")
    inside = {id(n): {id(d) for d in tree.subtree(n)} for n in nodes}
    for i, a in enumerate(nodes):
        for b in nodes[i + 1:]:
            related = id(b) in inside[id(a)] or id(a) in inside[id(b)]
            on_top = a["member"] in ON_TOP or b["member"] in ON_TOP
            if not related and not on_top and layer[id(a)] == layer[id(b)] and overlap(a, b):
                faults.append(f"overlap: {describe(a)} and {describe(b)}")
    return faults


def picture_difference(path, reference):
    """The share of shrunk pixels that differ by more than the tolerance."""
    shot = shrunk(path)
    ref = Image.open(reference).convert("RGB")
    if shot.size != ref.size:
        return 1.0
    diff = ImageChops.difference(shot, ref).getdata()
    return sum(1 for p in diff if max(p) > PIXEL_TOLERANCE) / len(diff)


def shrunk(path):
    shot = Image.open(path).convert("RGB")
    return shot.resize((shot.width // SHRINK, shot.height // SHRINK), Image.BOX)


def rocket_drag_xs(width):
    """Where the rocket's grip rests and where its load zone lies across a
    screen this wide, read from the launcher's layout: the two hang in one node
    placed at a share of the width."""
    with open(os.path.join(e2elib.ASSETS, "ccb/Gun/08/gun_08_01.ccbi"), encoding="utf-8") as f:
        root = json.load(f)["root"]
    node = next(n for n in walk(root) if n.get("id") == "launcher")
    left = width * node["properties"]["position"]["x"] / 100
    x = {n["member"]: n["properties"]["position"][0] for n in walk(node)
         if n.get("member") in ("lc_touch_point_bullet", "lc_touch_point_base")}
    return round(left + x["lc_touch_point_bullet"]), round(left + x["lc_touch_point_base"])


def dense_script(template):
    """The layouts script as far as the range's picture on the frame of twice
    the pixels: its taps, given in points of the 720-point design, in pixels."""
    width = DENSE_FRAME[0] // DENSE_SCALE
    lines = template.replace("{next_page_x}", str(width - 60)).splitlines()
    end = next(i for i, line in enumerate(lines) if line.split("#")[0].split() == ["screenshot", "range"])
    out = []
    for line in lines[:end + 1]:
        command, hash_, comment = line.partition("#")
        words = command.split()
        if words[:1] == ["tap"] and len(words) == 3:
            line = "tap %d %d %s%s" % (int(words[1]) * DENSE_SCALE, int(words[2]) * DENSE_SCALE, hash_, comment)
        out.append(line)
    return "\n".join(out) + "\n"


def walk(node):
    yield node
    for child in node.get("children", []):
        yield from walk(child)


class Layouts(unittest.TestCase):
    runs = {}

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("layouts")
        with open(e2elib.script_path("layouts.script"), encoding="utf-8") as f:
            template = f.read()
        for width in WIDTHS:
            script = os.path.join(cls.work, f"layouts-{width}.script")
            grip_x, zone_x = rocket_drag_xs(width)
            with open(script, "w", encoding="utf-8") as f:
                f.write(template.replace("{next_page_x}", str(width - 60))
                        .replace("{grip_x}", str(grip_x)).replace("{zone_x}", str(zone_x)))
            name = f"w{width}"
            cls.runs[width] = e2elib.run_gunsim(
                script, os.path.join(cls.work, name + "-data"), os.path.join(cls.work, name + ".jsonl"),
                screenshot_dir=os.path.join(cls.work, name + "-shots"),
                extra=["--size", f"{width}x720", "--draw-every", "0"])
        dense = os.path.join(cls.work, "layouts-dense.script")
        with open(dense, "w", encoding="utf-8") as f:
            f.write(dense_script(template))
        cls.dense_run = e2elib.run_gunsim(
            dense, os.path.join(cls.work, "dense-data"), os.path.join(cls.work, "dense.jsonl"),
            screenshot_dir=os.path.join(cls.work, "dense-shots"),
            extra=["--size", "%dx%d" % DENSE_FRAME, "--draw-every", "0"])

    def test_every_run_ends_cleanly(self):
        for width, run in [*self.runs.items(), ("dense", self.dense_run)]:
            self.assertEqual(run.status, 0, f"{width}: {run.stderr[-2000:]}")
            self.assertIsNone(run.sanitizer_report(), f"{width}: {run.stderr[-2000:]}")

    def test_the_design_is_as_wide_as_the_screen(self):
        for width, run in self.runs.items():
            self.assertEqual(run.dump_at("menu").nodes[0]["box"], [0, 0, width, 720])

    def test_each_screen_is_reached(self):
        expected = {"menu": "ChooseGunType", "browser": "SelectGun", "range": "Gun", "reload": "Gun",
                    "revolver": "RevolverGun", "revolver_loading": "RevolverGunLoadBulletUI",
                    "rocket": "Gun_07_01", "bomb": "Gun_07_02"}
        for width, run in self.runs.items():
            for screen, cls in expected.items():
                self.assertEqual(run.dump_at(screen).screen(), cls, f"{screen} at {width}")
            self.assertTrue(run.dump_at("reload").shown("layer_reload"), f"reload at {width}")

    def test_the_page_buttons_turn_the_page_over_the_table_view(self):
        # on a 4:3 screen the buttons lie over the page's outer band
        def names_shown(run, marker):
            return sorted(n["text"] for n in placed(run.dump_at(marker), width) if n["member"] == "lb_title"
                          and n["class"] == "Label" and n["text"] != "Pistols")
        for width, run in self.runs.items():
            with self.subTest(width=width):
                for marker in ("next_page", "previous_page"):
                    at = run.at(marker)
                    self.assertIn("ad 11", [e.text for e in run.trace if e.frame == at], f"{marker} at {width}")
                first, second = names_shown(run, "browser"), names_shown(run, "browser_page_2")
                self.assertEqual(len(first), 2)
                self.assertEqual(len(second), 2)
                self.assertNotEqual(first, second)
                self.assertEqual(names_shown(run, "browser_page_1"), first)

    def test_nothing_placed_overlaps_or_is_cut_off(self):
        for width, run in self.runs.items():
            for screen in SCREENS:
                with self.subTest(width=width, screen=screen):
                    self.assertEqual(layout_faults(run.dump_at(screen), width), [])

    def test_the_new_player_hint_points_at_the_first_category(self):
        # the arrow points down: the card under its tip is the one it names
        for width, run in self.runs.items():
            with self.subTest(width=width):
                tree = run.dump_at("menu")
                arrow = next(n for n in tree.nodes if n.get("spriteFrame") == "hint_arrow.png")
                ax, ay, aw, _ = arrow["box"]
                tip_x = ax + aw / 2
                below = [n for n in tree.nodes if n["member"].startswith("btn_type_") and n["shown"]
                         and n["box"][0] <= tip_x <= n["box"][0] + n["box"][2] and n["box"][1] + n["box"][3] <= ay]
                self.assertTrue(below, "no card under the arrow, which points down")
                nearest = max(below, key=lambda n: n["box"][1] + n["box"][3])
                self.assertEqual(nearest["member"], "btn_type_01")

    def test_the_rocket_flashes_stay_on_the_screen(self):
        for width, run in self.runs.items():
            for marker in ("rocket_front_flash", "rocket_back_flash"):
                with self.subTest(width=width, moment=marker):
                    flashes = [n for n in run.dump_at(marker).members("sp_fire") if n["shown"]]
                    self.assertTrue(flashes, "no flash shown")
                    for flash in flashes:
                        x, _, w, _ = flash["box"]
                        self.assertTrue(-EDGE <= x and x + w <= width + EDGE, f"{describe(flash)} leaves the screen")

    def test_the_check_finds_a_cut_off_and_an_overlapping_button(self):
        # the menu as a 960-point screen shows it, then with one card pushed
        # half off the screen and another moved onto its neighbour
        tree = self.runs[960].dump_at("menu")
        self.assertEqual(layout_faults(tree, 960), [])
        moved = [dict(n) for n in tree.nodes]
        card = {n["member"]: n for n in moved}
        x, y, w, h = card["btn_type_01"]["box"]
        card["btn_type_01"]["box"] = [-w / 3, y, w, h]
        card["btn_type_03"]["box"] = list(card["btn_type_02"]["box"])
        card["btn_type_03"]["box"][0] += 20
        faults = layout_faults(e2elib.Tree(moved), 960)
        self.assertTrue(any(f.startswith("cut off") and "btn_type_01" in f for f in faults), faults)
        self.assertTrue(any(f.startswith("overlap") and "btn_type_02" in f and "btn_type_03" in f for f in faults),
                        faults)

    @unittest.skipIf(Image is None, "Pillow (python3-pil) is not installed")
    def test_screens_look_as_their_reference_pictures(self):
        update = os.environ.get("E2E_UPDATE_REFERENCES") == "1"
        pictured = [(str(width), f"w{width}-shots", names) for width, names in PICTURED.items()]
        pictured.append(("%dx%d" % DENSE_FRAME, "dense-shots", DENSE_PICTURED))
        for width, shots, names in pictured:
            for name in names:
                with self.subTest(width=width, screen=name):
                    shot = os.path.join(self.work, shots, name + ".png")
                    reference = os.path.join(REFERENCES, f"{name}-{width}.png")
                    if update:
                        os.makedirs(REFERENCES, exist_ok=True)
                        shrunk(shot).save(reference, optimize=True)
                        continue
                    self.assertTrue(os.path.exists(reference), f"no reference {reference} (see this file's notes)")
                    share = picture_difference(shot, reference)
                    self.assertLessEqual(share, SHARE_TOLERANCE,
                                         f"{name} at {width}: {share:.2%} of the pixels differ from {reference}")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
