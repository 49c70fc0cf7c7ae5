"""Play-through acceptance: scripted headless runs of gunsim that together
visit every screen and send every analytics event and interstitial position,
each checked at its trigger and among its neighbours (events_table.py), plus
what each screen shows at the marked moments (dump-tree).

Run one case:  GUNSIM=... GUNSIM_ASSETS=... python3 playthrough.py JourneyV10
(ctest does this for every case; see CMakeLists.txt.)
"""

import fnmatch
import json
import os
import plistlib
import unittest

import e2elib
from e2elib import play
from events_table import EVENTS, POSITIONS, covered_names, rows_for


def catalogue():
    with open(os.path.join(e2elib.ASSETS, "data", "config.plist"), "rb") as f:
        return plistlib.load(f)


def gun_picture(type_code, index):
    return f"img/gun/{type_code}/gun_{type_code}_{index}.png"


class Screens:
    """Readings of one dump-tree that several cases need."""

    def __init__(self, tree):
        self.tree = tree

    def previews(self):
        """(gun picture, lock sign shown) of each preview on the page, left first."""
        out = []
        for preview in self.tree.of_class("SelectGunCellOneGun"):
            nodes = self.tree.subtree(preview)
            gun = next(n for n in nodes if n.get("member") == "sp_gun")
            lock = next(n for n in nodes if n.get("member") == "sp_gun_locak")
            out.append((gun["spriteFrame"], lock["shown"]))
        return out

    def page_dots(self):
        """(number of dots, index of the dot the highlight sits on)."""
        indicator = self.tree.of_class("QXPageController")[0]
        sprites = self.tree.of_class("Sprite", under=indicator)
        dots = [s for s in sprites if s["spriteFrame"] == "img/UI/point.png"]
        selected = next(s for s in sprites if s["spriteFrame"] == "img/UI/point_s.png")
        centre = lambda n: n["box"][0] + n["box"][2] / 2  # noqa: E731
        page = min(range(len(dots)), key=lambda i: abs(centre(dots[i]) - centre(selected))) if dots else None
        return len(dots), page

    def cartridges(self, under=None):
        """Shown cartridges of the gun's own magazine (the screen's LoadBullet
        child), or of the magazine under the node `under`."""
        if under is None:
            screen = self.tree.nodes[1]
            magazine = next(n for n in self.tree.nodes
                            if n["depth"] == screen["depth"] + 1 and n["class"].endswith("LoadBullet"))
        else:
            magazine = self.tree.of_class("LoadBullet", under=under)[0]
        return sum(1 for n in self.tree.subtree(magazine)
                   if n["class"] == "Sprite" and n["shown"] and n["spriteFrame"].startswith("bullet_")
                   and not n["spriteFrame"].startswith("bullet_bg_"))

    def toggles(self):
        """Selected index of each toggle of the settings menu (sound, vibration)."""
        menu = self.tree.member("menu_configs")
        return [n["index"] for n in self.tree.of_class("MenuItemToggle", under=menu)]

    def text(self, member):
        return self.tree.member(member)["text"]

    def enabled(self, member):
        return self.tree.member(member)["enabled"]


class PlayCase(unittest.TestCase):
    """One script, run once for the whole class on a fresh data folder."""

    SCRIPT = None
    APP_VERSION = 10
    SEED = 1

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_" + cls.__name__)
        cls.game = play(cls.work, "run", cls.SCRIPT + ".script", app_version=cls.APP_VERSION, seed=cls.SEED)

    def screens(self, marker):
        return Screens(self.game.dump_at(marker))

    def test_runs_to_the_end_cleanly(self):
        self.assertEqual(self.game.status, 0, self.game.stderr[-3000:])
        self.assertIsNone(self.game.sanitizer_report(), self.game.stderr[-3000:])
        self.assertEqual(self.game.stderr, "")

    def test_events_at_their_triggers(self):
        rows = rows_for(self.SCRIPT)
        self.assertTrue(rows)
        for row in rows:
            with self.subTest(row.name, at=row.at, why=row.why):
                problem = e2elib.check_neighbours(self.game, row.name, row.at, row.match, row.before, row.after)
                if problem:
                    self.fail(problem)

    def test_the_stack_stays_within_four(self):
        depths = [e["depth"] for e in self.game.of_type("scene")]
        self.assertTrue(depths)
        self.assertLessEqual(max(depths), 4)

    def trace_between(self, first, last):
        return trace_between(self.game, first, last)


def trace_between(run, first, last):
    """The trace texts of frames first to last, both included."""
    return [e.text for e in run.trace if first <= e.frame <= last]


class JourneyV10(PlayCase):
    """A new player on app version 10: hints, locks, thresholds."""

    SCRIPT = "journey_v10"

    def test_preload_then_menu_with_the_new_player_hint(self):
        self.assertEqual(self.game.dump_at("preload").screen(), "Preload")
        menu = self.game.dump_at("menu_first")
        self.assertEqual(menu.screen(), "ChooseGunType")
        self.assertTrue(menu.shown("layer_new_player"))
        for n in range(1, 9):
            self.assertTrue(menu.shown(f"btn_type_0{n}"), n)

    def test_the_hint_goes_once_a_category_was_chosen(self):
        self.assertFalse(self.game.dump_at("menu_after_choice").shown("layer_new_player"))

    def test_each_button_opens_its_category(self):
        for n, category in enumerate(catalogue(), 1):
            with self.subTest(category["type"]):
                screens = self.screens(f"browser_0{n}")
                self.assertEqual(screens.tree.screen(), "SelectGun")
                code = category["type"]
                self.assertEqual(screens.text("lb_title"), category["name"])
                self.assertEqual(screens.tree.member("sp_girl")["spriteFrame"], f"girl_{code}.png")
                self.assertEqual(screens.tree.member("sp_title")["spriteFrame"], f"button_gun_type_{code}.png")
                guns = category["guns"]
                self.assertEqual(screens.page_dots(), ((len(guns) + 1) // 2, 0))
                # First page: gun 01 always open; gun 02 locked except for the explosives.
                expected = [(gun_picture(code, g["index"]), code != "08" and g["index"] != "01")
                            for g in guns[:2]]
                self.assertEqual(screens.previews(), expected)

    def test_the_browser_hint_covers_the_page_until_a_gun_is_tapped(self):
        first = self.game.dump_at("browser_01")
        self.assertTrue(first.shown("layer_new_player"))
        # Drawn above the page: the last child of the screen.
        screen_children = [n for n in first.nodes if n["depth"] == 2]
        self.assertEqual(screen_children[-1].get("member"), "layer_new_player")
        # The tap on the locked gun takes effect when the browser is next shown.
        self.assertTrue(self.game.dump_at("after_locked_tap").shown("layer_new_player"))
        self.assertFalse(self.game.dump_at("browser_again").shown("layer_new_player"))
        self.assertFalse(self.game.dump_at("browser_after_range").shown("layer_new_player"))

    def test_a_locked_gun_opens_nothing(self):
        tapped = self.game.at("tap_locked")
        self.assertEqual(self.trace_between(tapped, tapped + 29), ["setting newPlayerGuide_chooseGun=true"])
        self.assertEqual(self.game.dump_at("after_locked_tap").screen(), "SelectGun")

    def test_pages_by_button_and_by_swipe(self):
        pistols = catalogue()[0]["guns"]
        pages = {"page_2": 1, "page_3": 2, "page_1": 0, "after_short_swipe": 0}
        for marker, page in pages.items():
            with self.subTest(marker):
                screens = self.screens(marker)
                self.assertEqual(screens.page_dots(), (3, page))
                shown = [picture for picture, _ in screens.previews()]
                self.assertEqual(shown, [gun_picture("01", g["index"]) for g in pistols[2 * page:2 * page + 2]])

    def test_the_first_range_shows_the_next_guns_progress(self):
        screens = self.screens("range_first")
        self.assertEqual(screens.tree.screen(), "Gun")
        self.assertTrue(screens.tree.shown("loadingbar"))
        self.assertEqual(screens.tree.member("sp_gun")["spriteFrame"], gun_picture("01", "02"))
        self.assertEqual(screens.text("lb_jindu"), "0.00%")
        self.assertFalse(screens.enabled("bt_go_to_gun"))
        self.assertTrue(screens.tree.shown("btn_mode_bottle"))
        self.assertFalse(screens.tree.shown("btn_mode_nomal"))
        self.assertFalse(screens.tree.shown("layer_reload"))
        self.assertEqual(screens.cartridges(), 8)

    def test_one_shot_is_one_point_of_thirty(self):
        screens = self.screens("after_first_shot")
        self.assertEqual(screens.text("lb_jindu"), "3.33%")
        self.assertFalse(screens.enabled("bt_go_to_gun"))
        self.assertEqual(screens.cartridges(), 7)

    def test_the_menu_back_key_ends_the_run(self):
        self.assertEqual(self.game.trace[-1].text, "exit")


class JourneyV7(PlayCase):
    """App version 7: nothing locked, thresholds 0."""

    SCRIPT = "journey_v7"
    APP_VERSION = 7

    def test_no_new_player_hint_in_the_menu(self):
        self.assertFalse(self.game.dump_at("menu").shown("layer_new_player"))
        self.assertFalse(self.game.dump_at("menu_again").shown("layer_new_player"))

    def test_no_lock_signs(self):
        screens = self.screens("browser")
        self.assertEqual(screens.previews(), [(gun_picture("01", "01"), False), (gun_picture("01", "02"), False)])
        # The browser's own hint depends on the guide flag only.
        self.assertTrue(screens.tree.shown("layer_new_player"))
        self.assertFalse(self.game.dump_at("browser_again").shown("layer_new_player"))

    def test_guns_beyond_the_first_open(self):
        for marker, index in (("second_pistol", "02"), ("fourth_pistol", "04")):
            with self.subTest(marker):
                tree = self.game.dump_at(marker)
                self.assertEqual(tree.screen(), "Gun")
                pictures = [n["spriteFrame"] for n in tree.of_class("Sprite", under=tree.member("ly_gun"))]
                self.assertIn(gun_picture("01", index), pictures)
        opened = [e.text for e in self.game.trace if e.text.startswith("analytics gunSelected")]
        self.assertEqual(opened, ["analytics gunSelected GunType@@@@@@GunIndex=01@@@@@@01_02",
                                  "analytics gunSelected GunType@@@@@@GunIndex=01@@@@@@01_04"])

    def test_any_point_completes_the_unlock_bar(self):
        screens = self.screens("after_first_shot")
        self.assertEqual(screens.text("lb_jindu"), "100%")
        self.assertTrue(screens.enabled("bt_go_to_gun"))
        self.assertTrue(screens.tree.shown("sp_effect"))
        # The flags, not the version, say what is unlocked: the range of the second
        # pistol works towards the first gun without its flag, the second pistol itself.
        self.assertEqual(screens.tree.member("sp_gun")["spriteFrame"], gun_picture("01", "02"))
        # A range opened with points already earned is complete at once.
        later = self.screens("fourth_pistol")
        self.assertEqual(later.text("lb_jindu"), "100%")
        self.assertTrue(later.enabled("bt_go_to_gun"))


class Range(PlayCase):
    """The range and its control panel."""

    SCRIPT = "range"

    def test_the_switches_show_their_state(self):
        self.assertEqual(self.screens("settings_open").toggles(), [1, 1])
        self.assertEqual(self.screens("switches_off").toggles(), [0, 0])

    def test_a_touch_closes_the_open_menu_without_firing(self):
        touched = self.game.at("close_by_touch")
        self.assertEqual(self.trace_between(touched - 1, touched + 39), [])
        sounds = [e for e in self.game.of_type("sound") if touched - 1 <= e["frame"] <= touched + 39]
        self.assertEqual(sounds, [])
        self.assertEqual(self.screens("settings_closed_by_touch").cartridges(), 8)

    def test_the_magazine_empties_and_the_reload_layer_follows(self):
        self.assertEqual(self.screens("one_round_left").cartridges(), 1)
        empty = self.screens("empty")
        self.assertEqual(empty.cartridges(), 0)
        self.assertFalse(empty.tree.shown("layer_reload"))
        # The dry shot: the empty click only.
        dry = self.game.at("dry_fire") - 1
        self.assertEqual(self.trace_between(dry, dry), [])
        clicks = [e["file"] for e in self.game.of_type("sound") if e["frame"] == dry]
        self.assertEqual(clicks, ["bullet_empty.mp3"])

    def test_the_reload_layers_buttons_wait_half_a_second(self):
        shown = self.screens("reload_layer_shown")
        self.assertTrue(shown.tree.shown("layer_reload"))
        self.assertEqual([shown.enabled(b) for b in ("bt_back", "bt_reload", "bt_next_gun")], [False] * 3)
        early = self.game.at("reload_too_early")
        self.assertEqual(self.trace_between(early, early + 29), [])
        ready = self.screens("reload_layer_ready")
        self.assertEqual([ready.enabled(b) for b in ("bt_back", "bt_reload")], [True, True])
        # The second pistol is locked: no next gun.
        self.assertFalse(ready.enabled("bt_next_gun"))
        # The panel reads its guide flags but never shows the guides.
        for tree in (shown.tree, ready.tree):
            self.assertFalse(tree.shown("layer_new_player_reload"))
            self.assertFalse(tree.shown("layer_new_player_next"))
        self.assertEqual(ready.cartridges(under=ready.tree.member("layer_bullet")), 0)

    def test_the_reload_layer_opens_with_the_reload_sound(self):
        # the layer comes up in the frame of its interstitial request, ad 10
        opened = [e["frame"] for e in self.game.of_type("ad") if e.get("position") == "10"][0]
        empty, shown = self.game.at("empty"), self.game.at("reload_layer_shown")
        sounds = [(e["frame"], e["file"]) for e in self.game.of_type("sound")
                  if empty <= e["frame"] <= shown and e["action"] == "play"]
        self.assertEqual(sounds, [(opened, "reload.ogg")])

    def test_reload_fills_the_panels_magazine_then_the_guns(self):
        reloading = self.screens("reloading")
        self.assertEqual(reloading.cartridges(under=reloading.tree.member("layer_bullet")), 8)
        self.assertEqual(reloading.cartridges(), 0)
        self.assertTrue(reloading.tree.shown("layer_reload"))
        reloaded = self.screens("reloaded")
        self.assertEqual(reloaded.cartridges(), 8)
        self.assertFalse(reloaded.tree.shown("layer_reload"))

    def test_bottle_mode_shrinks_the_gun_and_lifts_the_bar(self):
        normal, bottle = self.screens("normal_mode").tree, self.screens("bottle_mode").tree
        self.assertTrue(bottle.shown("btn_mode_nomal"))
        self.assertFalse(bottle.shown("btn_mode_bottle"))
        self.assertAlmostEqual(bottle.member("ly_gun")["box"][2], normal.member("ly_gun")["box"][2] * 0.6, 1)
        x, y, w, h = bottle.member("loadingbar")["box"]
        self.assertAlmostEqual(x, 640 - w / 2, 1)
        self.assertAlmostEqual(y, 720 - h - 10, 1)
        # Back in normal mode: the bar where the layout put it, the gun at full size.
        laid_out = self.screens("settings_open").tree
        self.assertEqual(normal.member("loadingbar")["box"], laid_out.member("loadingbar")["box"])
        self.assertEqual(normal.member("ly_gun")["box"], laid_out.member("ly_gun")["box"])
        self.assertTrue(normal.shown("btn_mode_bottle"))

    def test_sound_off_silences_the_shot(self):
        quiet = self.game.at("quiet_shot") - 1
        self.assertEqual([e for e in self.game.of_type("sound") if e["frame"] == quiet], [])
        loud = self.game.at("loud_shot") - 1
        self.assertTrue([e for e in self.game.of_type("sound") if e["frame"] == loud and e["action"] == "play"])


class Bottles(PlayCase):
    """Bottle mode: throws, hits, the bomb, points."""

    SCRIPT = "bottles"

    def test_the_bomb_flashes_the_screen_red(self):
        tree = self.game.dump_at("bomb_flash")
        flashes = [n for n in tree.nodes if n["class"] == "LayerColor" and n["depth"] == 2 and n["opacity"] > 0
                   and n["box"] == [0, 0, 1280, 720] and not n.get("member")]
        self.assertTrue(flashes, "no red flash layer over the range")
        self.assertFalse([n for n in tree.nodes if n["name"] == "0"], "the bomb bottle is still there")

    def test_the_points_fly_to_the_bar_and_count(self):
        label = [n for n in self.game.dump_at("hit_label").nodes if n["class"] == "Label" and n["text"] == "8"]
        self.assertEqual(len(label), 1)
        self.assertEqual(label[0]["tag"], 8)
        hit = self.game.at("hit_rising") - 1
        arrived = [e for e in self.game.trace if hit < e.frame <= hit + 70 and e.text.startswith("setting")]
        self.assertEqual([e.text for e in arrived], ["setting unlockScore_01=-40"])
        self.assertGreaterEqual(arrived[0].frame - hit, 60)  # after the label's 1 s flight
        self.assertFalse([n for n in self.game.dump_at("points_arrived").nodes
                          if n["class"] == "Label" and n["text"] == "8"])

    def test_a_bottle_every_three_seconds_while_the_magazine_holds_rounds(self):
        throws = [e.frame for e in self.game.trace if e.text.startswith("analytics throwOneBottle")]
        start = self.game.at("bottles_on")
        emptied = self.game.at("emptied") - 1
        reloaded = self.game.at("reload") + 30
        before_empty = [f for f in throws if f <= emptied]
        self.assertEqual(before_empty, [start, start + 180, start + 360])
        # None while the magazine is empty or the reload layer up; back within 0.5 s of the reload.
        self.assertFalse([f for f in throws if emptied < f < reloaded])
        after = [f for f in throws if f >= reloaded]
        self.assertTrue(after and after[0] - reloaded <= 30, after)

    def test_thrown_ids_are_bottle_numbers(self):
        ids = [int(e.raw["value"]) for e in self.game.trace if e.text.startswith("analytics throwOneBottle")]
        self.assertTrue(ids)
        self.assertTrue(all(0 <= i <= 10 for i in ids), ids)

    def test_points_of_a_scaled_hit_count_level_times_factor(self):
        hit = self.game.at("hit_scaled") - 1
        arrived = [e.text for e in self.game.trace
                   if hit < e.frame <= hit + 70 and e.text.startswith("setting unlockScore_05")]
        self.assertEqual(arrived, ["setting unlockScore_05=28"])  # 1 for the shot, 9 x 3 for the hit


class Revolver(PlayCase):
    """The revolver, its cylinder and its loading screen."""

    SCRIPT = "revolver"

    def chambers(self, marker):
        tree = self.game.dump_at(marker)
        loaded = [tree.member(f"sp_loaded_bullet_{i}")["visible"] for i in range(1, 7)]
        spares = [tree.member(f"sp_bullet_{i}")["visible"] for i in range(1, 7)]
        return loaded, spares

    def test_a_full_cylinder_at_first(self):
        screens = self.screens("revolver_first")
        self.assertEqual(screens.tree.screen(), "RevolverGun")
        self.assertEqual(screens.text("lb_chance"), "100.00%")
        self.assertEqual(screens.cartridges(), 6)
        self.assertFalse(screens.tree.member("layer_new_player_fire")["visible"])
        self.assertEqual(self.screens("after_first_pull").cartridges(), 5)

    def test_the_cylinder_takes_the_touch(self):
        spun = self.game.at("spin")
        fired = [e for e in self.game.of_type("setting") if spun - 1 <= e["frame"] <= spun]
        self.assertEqual(fired, [])

    def test_the_loading_screen_loads_chamber_by_chamber_and_all_at_once(self):
        loaded, spares = self.chambers("loading_first")
        self.assertEqual(sum(loaded), 5)  # one round was fired
        self.assertEqual(spares, [False] * 5 + [True])
        self.assertEqual(self.chambers("loading_full"), ([True] * 6, [False] * 6))
        self.assertEqual(self.chambers("loading_empty"), ([False] * 6, [True] * 6))
        loaded, spares = self.chambers("loading_two")
        self.assertEqual(loaded, [False, True, False, False, True, False])
        self.assertEqual(spares, [False, False, True, True, True, True])

    def test_back_with_two_rounds_spins_and_shows_a_third(self):
        screens = self.screens("revolver_two_loaded")
        self.assertEqual(screens.tree.screen(), "RevolverGun")
        self.assertEqual(screens.text("lb_chance"), "33.33%")
        self.assertEqual(screens.cartridges(), 2)

    def test_of_six_pulls_exactly_two_fire(self):
        start = self.game.at("revolver_two_loaded")
        end = self.game.at("sixth_pull")
        fired = [e for e in self.game.trace if start <= e.frame <= end and e.text == "setting newPlayerGuide_shoot=true"]
        self.assertEqual(len(fired), 2)
        clicks = [e for e in self.game.of_type("sound")
                  if start <= e["frame"] <= end and e["file"] == "bullet_empty.mp3"]
        self.assertEqual(len(clicks), 4)
        screens = self.screens("all_pulled")
        self.assertEqual(screens.text("lb_chance"), "0.00%")
        self.assertEqual(screens.cartridges(), 0)

    def test_the_reload_layer_follows_the_last_round(self):
        last = next(e for e in self.game.trace if e.text == "ad 12")
        self.assertTrue([e for e in self.game.trace if e.text == "ad 10" and e.frame == last.frame + 90])

    def test_reload_refills_the_cylinder_with_one_ad(self):
        reload = self.game.at("reload")
        ads = [e.text for e in self.game.trace if reload <= e.frame < reload + 40 and e.text.startswith("ad")]
        self.assertEqual(ads, ["ad 6"])
        screens = self.screens("reloaded")
        self.assertEqual(screens.text("lb_chance"), "100.00%")
        self.assertEqual(screens.cartridges(), 6)


class Specials(PlayCase):
    """The rocket launcher and the bomb."""

    SCRIPT = "specials"

    def test_explosives_are_never_locked(self):
        self.assertEqual(self.screens("browser").previews(),
                         [(gun_picture("08", "01"), False), (gun_picture("08", "02"), False)])

    def test_the_rocket_loads_by_drag_and_fires_by_touch(self):
        rest = self.game.dump_at("rocket_first").member("sp_bullet")["box"]
        self.assertEqual(self.game.dump_at("after_short_drag").member("sp_bullet")["box"], rest)
        # Loaded: the rocket has slid up onto the launcher.
        loaded = self.game.dump_at("loaded").member("sp_bullet")["box"]
        self.assertGreater(loaded[1], rest[1] + 100)
        # Touches before loading and during the launch do nothing.
        for marker in ("touch_unloaded", "touch_while_firing"):
            frame = self.game.at(marker) - 1
            self.assertEqual(self.trace_between(frame, frame + 1), [], marker)
        after = self.game.dump_at("after_launch").member("sp_bullet")
        self.assertEqual(after["box"], rest)
        self.assertTrue(after["shown"])
        fires = [e for e in self.game.trace if e.text == "analytics rocketFire"]
        self.assertEqual(len(fires), 2)

    def test_the_ring_pulls_only_to_the_right(self):
        rest = self.game.dump_at("bomb_first").member("sp_link")
        self.assertEqual(self.game.dump_at("after_pull_left").member("sp_link")["box"], rest["box"])
        self.assertFalse(self.game.dump_at("exploding").member("sp_link")["shown"])
        frame = self.game.at("touch_while_exploding") - 1
        self.assertEqual(self.trace_between(frame, frame + 1), [])
        back = self.game.dump_at("after_explosion").member("sp_link")
        self.assertTrue(back["shown"])
        self.assertEqual(back["box"], rest["box"])

    def test_explosives_store_no_progress(self):
        keys = {e.raw["key"] for e in self.game.trace if e.raw["type"] == "setting"}
        self.assertFalse({k for k in keys if k.startswith("unlockScore_08") or k == "08"}, keys)


class Unlock(unittest.TestCase):
    """Fire the first pistol until the second unlocks, go to it, and find it
    unlocked in the browser after a restart on the same data folder."""

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_Unlock")
        data = os.path.join(cls.work, "data")
        cls.game = play(cls.work, "run", "unlock.script", data_dir=data, seed=1)
        cls.after = play(cls.work, "restart", "unlock_after_restart.script", data_dir=data, seed=1)

    def test_both_runs_end_cleanly(self):
        for run in (self.game, self.after):
            self.assertEqual(run.status, 0, run.stderr[-3000:])
            self.assertIsNone(run.sanitizer_report())
            self.assertEqual(run.stderr, "")

    def test_events_at_their_triggers(self):
        for row in rows_for("unlock"):
            with self.subTest(row.name, at=row.at, why=row.why):
                problem = e2elib.check_neighbours(self.game, row.name, row.at, row.match, row.before, row.after)
                if problem:
                    self.fail(problem)

    def test_the_next_gun_is_locked_until_then(self):
        tree = self.game.dump_at("next_locked")
        self.assertTrue(tree.shown("layer_reload"))
        self.assertFalse(tree.member("bt_next_gun")["enabled"])

    def test_the_thirtieth_shot_completes_the_bar(self):
        almost = Screens(self.game.dump_at("one_to_go"))
        self.assertEqual(almost.text("lb_jindu"), "96.67%")
        self.assertFalse(almost.enabled("bt_go_to_gun"))
        done = Screens(self.game.dump_at("complete"))
        self.assertEqual(done.text("lb_jindu"), "100%")
        self.assertTrue(done.enabled("bt_go_to_gun"))
        self.assertTrue(done.tree.shown("sp_effect"))
        sounds = [e["file"] for e in self.game.of_type("sound")
                  if self.game.at("shot_30") - 1 <= e["frame"] <= self.game.at("complete")]
        self.assertIn("equip-unlock.ogg", sounds)

    def test_go_to_gun_opens_the_new_gun_with_the_next_target(self):
        screens = Screens(self.game.dump_at("second_pistol"))
        self.assertEqual(screens.tree.member("sp_gun")["spriteFrame"], gun_picture("01", "03"))
        self.assertEqual(screens.text("lb_jindu"), "0.00%")
        replaced = [e for e in self.game.of_type("scene") if e["action"] == "replace" and e["top"] == "Gun"]
        self.assertTrue(replaced)
        # The back key from the new gun still leads to the browser.
        back = self.game.at("back_from_second")
        self.assertIn("scene pop SelectGun 2", trace_between(self.game, back, back + 1))

    def test_the_browser_shows_it_unlocked_at_once(self):
        self.assertEqual(Screens(self.game.dump_at("browser_unlocked")).previews(),
                         [(gun_picture("01", "01"), False), (gun_picture("01", "02"), False)])

    def test_the_next_gun_button_then_works(self):
        tree = self.game.dump_at("next_available")
        self.assertTrue(tree.member("bt_next_gun")["enabled"])
        back = self.game.at("back_after_next")
        self.assertIn("scene pop SelectGun 2", trace_between(self.game, back, back + 1))

    def test_after_a_restart_the_second_pistol_is_open(self):
        self.assertEqual(Screens(self.after.dump_at("browser")).previews(),
                         [(gun_picture("01", "01"), False), (gun_picture("01", "02"), False)])
        problem = e2elib.check_neighbours(
            self.after, "gunSelected after restart", "open_second",
            "analytics gunSelected GunType@@@@@@GunIndex=01@@@@@@01_02",
            ["-", "setting newPlayerGuide_chooseGun=true"], ["setting unlockScore_01=*", "setting lastGameMode=1",
                                                             "ad 3", "scene push Gun 3@+1"])
        self.assertIsNone(problem, problem)
        self.assertEqual(self.after.dump_at("second_pistol").screen(), "Gun")

    def test_after_a_restart_the_third_is_still_locked(self):
        tapped = self.after.at("tap_third")
        self.assertEqual([e.text for e in self.after.trace if tapped <= e.frame <= tapped + 29],
                         ["setting newPlayerGuide_chooseGun=true"])
        self.assertEqual(self.after.dump_at("still_browser").screen(), "SelectGun")


class Demo(unittest.TestCase):
    """desktop/demo.script, as scripts/run.sh plays it: every screen, with a
    screenshot of each, drawing as it goes (every 5th frame, to keep the run
    short under the sanitizers)."""

    SHOTS = {  # screenshot -> the screen it shows
        "preload": "Preload", "menu": "ChooseGunType", "browser": "SelectGun", "range": "Gun", "reload": "Gun",
        "unlock": "Gun", "bottles": "Gun", "bottle-hit": "Gun", "revolver": "RevolverGun",
        "revolver-loading": "RevolverGunLoadBulletUI", "rocket": "Gun_07_01", "bomb": "Gun_07_02",
    }

    @classmethod
    def setUpClass(cls):
        e2elib.require_environment()
        cls.work = e2elib.work_dir("e2e_Demo")
        cls.shots = os.path.join(cls.work, "shots")
        cls.game = e2elib.run_gunsim(e2elib.DEMO_SCRIPT, os.path.join(cls.work, "data"),
                                     os.path.join(cls.work, "demo.jsonl"), screenshot_dir=cls.shots,
                                     extra=["--draw-every", "5"])

    def top_at(self, frame):
        top = None
        for e in self.game.of_type("scene"):
            if e["frame"] <= frame:
                top = e["top"]
        return top

    def test_runs_to_the_end_cleanly(self):
        self.assertEqual(self.game.status, 0, self.game.stderr[-3000:])
        self.assertIsNone(self.game.sanitizer_report())
        self.assertEqual(self.game.stderr, "")
        self.assertEqual(self.game.trace[-1].text, "exit")

    def test_a_screenshot_of_each_screen(self):
        for name, screen in self.SHOTS.items():
            with self.subTest(name):
                with open(os.path.join(self.shots, name + ".png"), "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
                frame = 1 if name == "preload" else self.game.at(name.replace("-", "_"))
                self.assertEqual(self.top_at(frame), screen)

    def test_each_screenshot_shows_its_moment(self):
        before = lambda marker, text: [e.text for e in self.game.trace  # noqa: E731
                                       if e.frame <= self.game.at(marker) and fnmatch.fnmatchcase(e.text, text)]
        self.assertTrue(before("reload", "ad 10"))
        self.assertTrue(before("bottles", "analytics throwOneBottle *"))
        self.assertTrue(before("rocket", "analytics rocketFire"))
        self.assertTrue(before("bomb", "analytics bomb"))
        self.assertTrue(before("revolver", "analytics changeRevolverChance"))
        unlocked = [e for e in self.game.of_type("sound")
                    if e["file"] == "equip-unlock.ogg" and e["frame"] <= self.game.at("unlock")]
        self.assertTrue(unlocked)
        hit = self.game.at("bottle_hit") - 1
        self.assertTrue([e for e in self.game.trace if e.frame == hit and
                         (e.text.startswith("analytics hitOneBottle") or e.text == "analytics hitOneBomb")])

    def test_the_bomb_picture_shows_the_blast_alone(self):
        # taken after the bomb's body is hidden and before the blast is: the
        # times come from the bomb's "delay" timeline, which starts with the
        # analytics event
        with open(os.path.join(e2elib.ASSETS, "ccb/Gun/08/gun_08_02.ccbi"), encoding="utf-8") as f:
            delay = next(q for q in json.load(f)["sequences"] if q["name"] == "delay")

        def hidden_at(node):
            """When the node, once shown, is hidden."""
            track = next(t for t in delay["tracks"] if t["node"] == node and t["property"] == "visible")
            keys = track["keyframes"]
            return next(k["time"] for i, k in enumerate(keys) if k["value"] is False
                        and any(earlier["value"] for earlier in keys[:i]))
        shot = self.game.at("bomb")
        started = max(e.frame for e in self.game.trace if e.text == "analytics bomb" and e.frame <= shot)
        seconds = (shot - started) / 60
        self.assertTrue(hidden_at("body") <= seconds < hidden_at("blast"), f"{seconds:.2f} s into the timeline")

    def test_every_screen_is_visited(self):
        tops = {e["top"] for e in self.game.of_type("scene")}
        self.assertEqual({"Preload", "ChooseGunType", "SelectGun", "Gun", "RevolverGun", "RevolverGunLoadBulletUI",
                          "Gun_07_01", "Gun_07_02"} - tops, set())
        for event in ("onReloadBtnNum", "nextGunInGun", "onNextBtnNum", "changeMode", "openRevolverBullet",
                      "rocketFire", "bomb"):
            self.assertTrue([e for e in self.game.trace if e.text.startswith("analytics " + event)], event)


class Table(unittest.TestCase):
    """The table itself names every event and position of the bridge's tables."""

    def test_every_event_and_position_has_a_row(self):
        names = covered_names()
        for event in EVENTS:
            self.assertIn(event, names)
        for position in POSITIONS:
            self.assertIn("ad " + position, names)

    def test_every_row_names_a_script_and_its_markers(self):
        from events_table import ROWS
        for row in ROWS:
            with self.subTest(row.name, script=row.script):
                path = e2elib.script_path(row.script + ".script")
                self.assertTrue(os.path.isfile(path), path)
                if row.at is not None:
                    with open(path, encoding="utf-8") as f:
                        markers = e2elib.script_markers(f.read())
                    self.assertIn(row.at.split("+")[0].split("-")[0], markers)


if __name__ == "__main__":
    unittest.main(verbosity=2)
