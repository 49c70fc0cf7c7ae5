"""Runs the asset generator twice and checks the trees: byte-identical runs, a catalogue
of the right shape, every gun's picture, well-formed sprite sheets holding every frame
the game asks the frame cache for, the sounds and the font.

Usage: /usr/bin/python3 test_generator.py PATH/TO/generate.py
"""
import hashlib
import json
import math
import plistlib
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

GENERATOR = None
PYTHON = "/usr/bin/python3"

PRELOAD_PICTURES = [
    "img/bullet/bullet.png", "img/bullet_anim/bullet_anim.png", "img/fire/fire.png", "img/more/more.png",
    "img/UI/UI.png", "img/UI/bg_spiral.png", "img/UI/bg.png", "img/UI/point_s.png", "img/UI/point.png",
]
PANEL_FRAMES = ["checkbox.png", "checkbox_click.png", "back_basemap.png", "btn_next_1.png",
                "btn_reload_dongjie.png", "level_zhezhao.png"]
GAME_SOUNDS = ["bullet_empty.mp3", "equip-unlock.ogg", "throw_bottle.ogg", "Bomb-Fuse.ogg",
               "Bomb-explode.ogg", "hitted_1.mp3"]
RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")
SIZE = re.compile(r"^\{(\d+),(\d+)\}$")
OPAQUE = 16  # alpha above which a pixel is drawn, not the smoothing's faint rim


def run_generator(out_dir):
    return subprocess.run([PYTHON, "-B", str(GENERATOR), str(out_dir)], capture_output=True, text=True)


def find_node(node, wanted):
    """The first node of a layout tree, depth first, that `wanted` accepts."""
    if wanted(node):
        return node
    for child in node.get("children", []):
        found = find_node(child, wanted)
        if found is not None:
            return found
    return None


def tree(root):
    return {p.relative_to(root).as_posix(): p for p in sorted(root.rglob("*")) if p.is_file()}


class GeneratedTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="assets-test-")
        base = Path(cls.tmp.name)
        cls.first, cls.second = base / "first" / "assets", base / "second" / "assets"
        for out in (cls.first, cls.second):
            result = run_generator(out)
            if result.returncode != 0:
                raise AssertionError(f"generator failed:\n{result.stdout}\n{result.stderr}")
        cls.root = cls.first
        cls.files = tree(cls.first)
        with open(cls.first / "data" / "config.plist", "rb") as f:
            cls.catalogue = plistlib.load(f)
        cls.sheets = {}
        for rel, path in cls.files.items():
            if rel.startswith("img/") and rel.endswith(".plist"):
                with open(path, "rb") as f:
                    cls.sheets[rel] = plistlib.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def frames(self):
        """frame name -> (sheet, entry), over every sheet."""
        out = {}
        for sheet, doc in self.sheets.items():
            for name, entry in doc["frames"].items():
                out.setdefault(name, []).append((sheet, entry))
        return out

    # ----------------------------------------------------------------- determinism
    def test_two_runs_write_the_same_bytes(self):
        second = tree(self.second)
        self.assertEqual(sorted(self.files), sorted(second))
        differing = [rel for rel, path in self.files.items() if path.read_bytes() != second[rel].read_bytes()]
        self.assertEqual(differing, [])

    def test_leaves_no_partial_tree_and_refuses_foreign_folders(self):
        self.assertFalse(self.first.with_name("assets.partial").exists())
        with tempfile.TemporaryDirectory() as tmp:
            foreign = Path(tmp) / "not-assets"
            foreign.mkdir()
            (foreign / "keep.txt").write_text("mine")
            result = run_generator(foreign)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertEqual((foreign / "keep.txt").read_text(), "mine")
            self.assertEqual(sorted(p.name for p in foreign.iterdir()), ["keep.txt"])

    # ------------------------------------------------------------------- catalogue
    def test_catalogue_shape_and_types(self):
        cat = self.catalogue
        self.assertIsInstance(cat, list)
        self.assertEqual([c["type"] for c in cat], [f"{k:02d}" for k in range(1, 9)])
        for c in cat:
            with self.subTest(category=c["type"]):
                self.assertEqual(set(c), {"type", "name", "guns"})
                self.assertIsInstance(c["name"], str)
                self.assertTrue(c["name"])
                expected = (2, 2) if c["type"] == "08" else (3, 6)
                self.assertTrue(expected[0] <= len(c["guns"]) <= expected[1], len(c["guns"]))
                for pos, g in enumerate(c["guns"]):
                    self.assertEqual(g["index"], f"{pos + 1:02d}")
                    self.assertIsInstance(g["name"], str)
                    for key in ("shootMode", "shootSpeed", "bulletNum", "unlockBulletNum"):
                        self.assertIs(type(g[key]), int, key)
                    self.assertIs(type(g["throwSpeed"]), float)
                    self.assertIn(g["shootMode"], (0, 1, 2))
                    self.assertGreater(g["shootSpeed"], 0)
                    self.assertGreater(g["bulletNum"], 0)
                    self.assertTrue(1.0 <= g["throwSpeed"] <= 4.0)
                thresholds = [g["unlockBulletNum"] for g in c["guns"][1:]]
                self.assertEqual(thresholds, sorted(thresholds))

    def test_catalogue_rules_the_game_relies_on(self):
        by_type = {c["type"]: c for c in self.catalogue}
        for g in by_type["02"]["guns"]:
            self.assertEqual((g["bulletNum"], g["shootMode"] != 1), (6, True), g["name"])
        modes = {code: {g["shootMode"] for g in by_type[code]["guns"]} for code in by_type}
        self.assertIn(1, modes["04"] & modes["06"] & modes["07"])
        self.assertIn(2, modes["03"] & modes["05"])
        self.assertIn(0, modes["01"])
        self.assertTrue(any(g["bulletNum"] > 15 for c in self.catalogue for g in c["guns"]))
        names = [g["name"] for c in self.catalogue for g in c["guns"]]
        self.assertEqual(len(names), len(set(names)))
        xml = (self.root / "data" / "config.plist").read_text()
        self.assertIn("<string>01</string>", xml)
        self.assertIn("<real>", xml)

    # ---------------------------------------------------------------- pictures
    def test_every_gun_has_its_own_picture(self):
        sizes, silhouettes = set(), {}
        for c in self.catalogue:
            for g in c["guns"]:
                rel = f"img/gun/{c['type']}/gun_{c['type']}_{g['index']}.png"
                with self.subTest(picture=rel):
                    self.assertIn(rel, self.files)
                    with Image.open(self.files[rel]) as im:
                        im.load()
                        self.assertEqual(im.mode, "RGBA")
                        sizes.add(im.size)
                        alpha = im.getchannel("A")
                        self.assertIsNotNone(alpha.getbbox())
                        digest = hashlib.sha1(alpha.point(lambda v: 255 if v > 128 else 0).tobytes()).hexdigest()
                        self.assertNotIn(digest, silhouettes, f"same silhouette as {silhouettes.get(digest)}")
                        silhouettes[digest] = rel
        self.assertEqual(len(sizes), 1, "every gun picture shares one canvas size")

    def test_preload_pictures_decode(self):
        for rel in PRELOAD_PICTURES:
            with self.subTest(picture=rel):
                self.assertIn(rel, self.files)
                with Image.open(self.files[rel]) as im:
                    im.load()
                    self.assertGreater(im.width * im.height, 0)
        with Image.open(self.files["img/UI/point.png"]) as dot, Image.open(self.files["img/UI/point_s.png"]) as sel:
            self.assertEqual(dot.size, sel.size)

    # ------------------------------------------------------------------ sheets
    def test_sheets_are_well_formed(self):
        self.assertTrue(self.sheets)
        for rel, doc in self.sheets.items():
            with self.subTest(sheet=rel):
                meta = doc["metadata"]
                self.assertEqual(meta["format"], 2)
                texture = (self.files[rel].parent / meta["textureFileName"])
                self.assertTrue(texture.is_file(), texture)
                with Image.open(texture) as im:
                    W, H = im.size
                self.assertEqual(SIZE.match(meta["size"]).groups(), (str(W), str(H)))
                rects = []
                for name, entry in doc["frames"].items():
                    x, y, w, h = map(int, RECT.match(entry["frame"]).groups())
                    self.assertTrue(0 <= x and 0 <= y and x + w <= W and y + h <= H, name)
                    self.assertEqual(entry["sourceSize"], f"{{{w},{h}}}", name)
                    self.assertEqual(entry["sourceColorRect"], f"{{{{0,0}},{{{w},{h}}}}}", name)
                    self.assertEqual((entry["offset"], entry["rotated"]), ("{0,0}", False), name)
                    rects.append((x, y, x + w, y + h, name))
                rects.sort()
                for i, a in enumerate(rects):
                    for b in rects[i + 1:]:
                        if b[0] >= a[2]:
                            break
                        overlap = a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]
                        self.assertFalse(overlap, f"{a[4]} overlaps {b[4]}")

    def test_art_is_not_cut_by_its_frame(self):
        # An opaque pixel on a frame's edge means the drawing ran past it and
        # the sheet cut it flat. Flashes start at the edge they are anchored
        # by; the unlock mask is a plain rectangle; the instructors are
        # half-length portraits, cut at the waist.
        open_edges = {name: ("left",) for name in self.frames()
                      if re.match(r"^fire_\d\d_\d\.png$", name)}
        open_edges.update({"rocket_flame_front.png": ("left",), "rocket_flame_back.png": ("right",),
                           "level_zhezhao.png": ("top", "bottom", "left", "right")})
        open_edges.update({name: ("bottom",) for name in self.frames() if name.startswith("girl_")})
        for sheet, doc in self.sheets.items():
            texture = self.files[sheet].parent / doc["metadata"]["textureFileName"]
            with Image.open(texture) as im:
                alpha = im.convert("RGBA").getchannel("A")
            for name, entry in doc["frames"].items():
                with self.subTest(frame=name):
                    x, y, w, h = map(int, RECT.match(entry["frame"]).groups())
                    frame = alpha.crop((x, y, x + w, y + h))
                    edges = {"top": (0, 0, w, 1), "bottom": (0, h - 1, w, h),
                             "left": (0, 0, 1, h), "right": (w - 1, 0, w, h)}
                    cut = [edge for edge, box in edges.items()
                           if edge not in open_edges.get(name, ()) and frame.crop(box).getextrema()[1] > OPAQUE]
                    self.assertEqual(cut, [], f"{name} in {sheet} touches its frame's edge")

    def test_a_gun_in_bottle_mode_stays_clear_of_the_unlock_display(self):
        # Bottle mode shrinks the gun layer to 0.6 about its anchor and puts the
        # unlock display at the top centre, 10 points from the top of the
        # 1280 x 720 screen; the gun's drawn pixels below that display must not
        # reach up into it (a rifle's carry handle went under its button).
        with open(self.root / "ccb/UI/LoadingLayer.ccbi", encoding="utf-8") as f:
            bw, bh = json.load(f)["root"]["properties"]["contentSize"]
        left, right, bottom = 640 - bw / 2, 640 + bw / 2, 720 - 10 - bh
        layouts = [rel for rel in self.files if re.match(r"^ccb/Gun/0[1-7]/gun_0[1-7]_\d\d\.ccbi$", rel)]
        self.assertTrue(layouts)
        for rel in layouts:
            with self.subTest(layout=rel):
                with open(self.files[rel], encoding="utf-8") as f:
                    layer = find_node(json.load(f)["root"], lambda n: n.get("member") == "ly_gun")
                props = layer["properties"]
                (w, h), (ax, ay), (px, py) = props["contentSize"], props["anchorPoint"], props["position"]
                picture = find_node(layer, lambda n: n.get("class") == "Sprite")["properties"]["spriteFrame"]["file"]
                with Image.open(self.files[picture]) as im:
                    alpha = im.getchannel("A")
                # the picture's columns that land under the display, on a range node at the centre
                x0 = max(0, math.ceil(ax * w + (left - 640 - px) / 0.6))
                x1 = min(alpha.width, math.floor(ax * w + (right - 640 - px) / 0.6))
                box = alpha.crop((x0, 0, x1, alpha.height)).point(lambda v: 255 if v > OPAQUE else 0).getbbox()
                if box is None:
                    continue
                top = py + (alpha.height - box[1] - ay * h) * 0.6
                self.assertLessEqual(top, bottom, f"{picture} reaches {top - bottom:.0f} points into the display")

    def test_frame_names_are_unique_across_sheets(self):
        # the sprite-frame cache is global: a name in two sheets would shadow one of them
        dupes = {n: [s for s, _ in v] for n, v in self.frames().items() if len(v) > 1}
        self.assertEqual(dupes, {})

    def test_frames_the_game_asks_for(self):
        frames = self.frames()
        sheet_of = {n: v[0][0] for n, v in frames.items()}
        codes = [c["type"] for c in self.catalogue]
        expected = {f"bottle_{k}.png": "img/fire/fire.plist" for k in range(11)}
        for code in codes:
            expected[f"bullet_bg_{code}_01.png"] = "img/bullet/bullet.plist"
            expected[f"bullet_{code}_01.png"] = "img/bullet/bullet.plist"
            expected[f"girl_{code}.png"] = None
            expected[f"button_gun_type_{code}.png"] = None
        for name in PANEL_FRAMES:
            expected[name] = None
        for name, sheet in expected.items():
            with self.subTest(frame=name):
                self.assertIn(name, sheet_of)
                if sheet:
                    self.assertEqual(sheet_of[name], sheet)
        for code in codes:
            bg = RECT.match(frames[f"bullet_bg_{code}_01.png"][0][1]["frame"]).groups()[2:]
            cart = RECT.match(frames[f"bullet_{code}_01.png"][0][1]["frame"]).groups()[2:]
            self.assertEqual(bg, cart, f"slot and cartridge of {code} differ in size")

    def test_shards_exist_with_gaps_for_some_bottles(self):
        numbers = {}
        for name in self.frames():
            m = re.match(r"^broken_(\d+)_(\d+)\.png$", name)
            if m:
                numbers.setdefault(int(m.group(1)), []).append(int(m.group(2)))
        self.assertEqual(sorted(numbers), list(range(1, 11)))
        for bottle, nums in numbers.items():
            self.assertTrue(all(1 <= n <= 20 for n in nums), bottle)
        gapped = [b for b, nums in numbers.items() if sorted(nums) != list(range(1, len(nums) + 1))]
        contiguous = [b for b in numbers if b not in gapped]
        self.assertTrue(gapped and contiguous, numbers)

    # ------------------------------------------------------------ sounds, font
    def test_sounds_decode(self):
        sounds = [rel for rel in self.files if rel.endswith((".ogg", ".mp3"))]
        for rel in GAME_SOUNDS:
            self.assertIn(rel, sounds)
        for rel in sounds:
            with self.subTest(sound=rel):
                head = self.files[rel].read_bytes()[:64]
                if rel.endswith(".ogg"):
                    self.assertTrue(head.startswith(b"OggS") and b"vorbis" in head)
                else:
                    self.assertTrue(head.startswith(b"ID3") or (head[0] == 0xFF and head[1] & 0xE0 == 0xE0))
                length = subprocess.run(["soxi", "-D", str(self.files[rel])], capture_output=True, text=True)
                self.assertEqual(length.returncode, 0, length.stderr)
                self.assertTrue(0.005 < float(length.stdout) <= 3.5, length.stdout)

    def test_font_under_the_games_name(self):
        data = self.files["PortagoITC TT.ttf"].read_bytes()
        self.assertIn(data[:4], (b"\x00\x01\x00\x00", b"true", b"OTTO"))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    GENERATOR = Path(sys.argv.pop(1)).resolve()
    unittest.main(verbosity=1)
