"""The game in a real browser: headless Chromium over the DevTools protocol,
against the site scripts/web.sh writes, served from 127.0.0.1 by the test.

    GUNSIM_WEB_SITE=build-web/site GUNSIM=build-web/native/bin/gunsim \\
        /usr/bin/python3 tests/web/web_test.py

Each test has a browser of its own, with a fresh profile (its own settings
store). Where no browser can start, every test is skipped with the reason.
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import browser  # noqa: E402

try:
    from PIL import Image, ImageChops
except ImportError:
    Image = None

SITE = os.environ.get("GUNSIM_WEB_SITE", os.path.join(ROOT, "build-web", "site"))
GUNSIM = os.environ.get("GUNSIM", os.path.join(ROOT, "build-web", "native", "bin", "gunsim"))
PACKED = os.environ.get("GUNSIM_PACKED", os.path.join(os.path.dirname(os.path.dirname(GUNSIM)), "packed"))
REFERENCES = os.path.join(ROOT, "tests", "e2e", "reference")

MENU, BROWSER = "ChooseGunType", "SelectGun"
# Window pixels on 1280x720 (the desktop e2e tests' points).
CATEGORY_01, CATEGORY_02 = (160, 275), (480, 275)
# The e2e tolerance for pictures: quarter size, at most this share of pixels
# more than this far apart in a channel.
SHRINK, PIXEL_TOLERANCE, SHARE_TOLERANCE = 4, 24, 0.002

_unavailable = None


def start_browser(testcase, **kwargs):
    """A browser for one test, closed after it; skips where none can start."""
    global _unavailable
    if _unavailable:
        testcase.skipTest(_unavailable)
    try:
        b = browser.Browser(**kwargs)
    except browser.BrowserUnavailable as why:
        _unavailable = "the browser cannot start here: %s" % why
        testcase.skipTest(_unavailable)
    testcase.addCleanup(b.close)
    return b


def scene_tops(events):
    return [(e["action"], e["top"]) for e in events if e["type"] == "scene"]


def menu_reached(page):
    return ("replace", MENU) in scene_tops(page.events())


def without_machine_lines(lines):
    """The event log less what is about the machine rather than the game."""
    return [line for line in lines if json.loads(line)["type"] != "machine"]


def picture_difference(path, reference):
    shot = Image.open(path).convert("RGB")
    shot = shot.resize((shot.width // SHRINK, shot.height // SHRINK), Image.BOX)
    ref = Image.open(reference).convert("RGB")
    if shot.size != ref.size:
        return 1.0
    diff = ImageChops.difference(shot, ref).getdata()
    return sum(1 for p in diff if max(p) > PIXEL_TOLERANCE) / len(diff)


def run_desktop(script_text, work, seed, app_version=10, extra=()):
    """The desktop host headless on the packed assets; its event-log lines."""
    script = os.path.join(work, "desktop.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_text)
    log = os.path.join(work, "desktop.jsonl")
    subprocess.run([GUNSIM, "--headless", "--script", script, "--assets", PACKED,
                    "--data-dir", os.path.join(work, "data"), "--event-log", log,
                    "--screenshot-dir", work, "--random-seed", str(seed),
                    "--app-version", str(app_version), *extra],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300)
    with open(log, encoding="utf-8") as f:
        return f.read().splitlines()


class WebSite(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(os.path.join(SITE, "gunsim.wasm")):
            raise unittest.SkipTest("no site at %s: run scripts/web.sh" % SITE)
        cls._server = browser.serve(SITE)
        cls.base = cls._server.__enter__()
        cls.work = tempfile.mkdtemp(prefix="gunsim-web-test-")

    @classmethod
    def tearDownClass(cls):
        cls._server.__exit__(None, None, None)

    def open_page(self, query="", **kwargs):
        b = start_browser(self, **kwargs)
        page = b.new_page()
        page.navigate(self.base + "index.html" + query)
        return b, page

    def wait_for_menu(self, page, timeout=30):
        page.wait_for(lambda: menu_reached(page), timeout, "the category menu")

    def played(self, page, timeout=240):
        page.wait_for(lambda: page.evaluate("window.gunsimDone === true || window.gunsimFailure !== undefined"),
                      timeout, "the script's end")
        self.assertIsNone(page.evaluate("window.gunsimFailure === undefined ? null : window.gunsimFailure"))
        page.pump(0.2)
        return page.log_lines()

    def site_script(self, name):
        """One of this folder's scripts, put where the page can fetch it."""
        with open(os.path.join(HERE, "scripts", name), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(SITE, "scripts", "test-" + name), "w", encoding="utf-8") as f:
            f.write(text)
        return "scripts/test-" + name

    def assert_no_console_error(self, page):
        self.assertEqual(page.errors, [])
        self.assertEqual([text for level, text in page.console if level == "error"], [])

    # --- the tests ---

    def test_the_menu_comes_with_no_console_error_and_the_loading_line_goes(self):
        b, page = self.open_page()
        self.wait_for_menu(page)
        page.pump(0.5)
        self.assert_no_console_error(page)
        self.assertEqual(page.evaluate("document.getElementById('status').textContent"), "")
        events = page.events()
        self.assertEqual(events[0]["type"], "log")
        self.assertIn(("run", "Preload"), scene_tops(events))

    def test_the_demo_scripts_event_log_is_the_desktop_hosts_line_for_line(self):
        with open(os.path.join(ROOT, "desktop", "demo.script"), encoding="utf-8") as f:
            script = f.read()
        desktop = run_desktop(script, tempfile.mkdtemp(dir=self.work), seed=7)
        b, page = self.open_page("?script=scripts/demo.script&seed=7")
        web = self.played(page)
        self.assert_no_console_error(page)
        desktop, web = without_machine_lines(desktop), without_machine_lines(web)
        for i, (want, got) in enumerate(zip(desktop, web)):
            self.assertEqual(got, want, "line %d differs" % (i + 1))
        self.assertEqual(len(web), len(desktop))
        # The page offers the whole log as a download.
        self.assertEqual(page.evaluate("document.getElementById('event-log').download"), "events.jsonl")
        offered = page.evaluate("fetch(document.getElementById('event-log').href).then(r => r.text())")
        self.assertEqual(offered.splitlines(), page.log_lines())

    def test_a_click_and_a_touch_on_a_category_card_open_its_browser(self):
        for how in ("click", "touch"):
            with self.subTest(how):
                b, page = self.open_page()
                self.wait_for_menu(page)
                page.pump(0.3)
                x, y = CATEGORY_01
                if how == "click":
                    page.click(x, y)
                else:
                    page.touch("touchStart", [(0, x, y)])
                    page.pump(0.05)
                    page.touch("touchEnd", [])
                page.wait_for(lambda: ("push", BROWSER) in scene_tops(page.events()), 10, "the gun browser")
                page.pump(0.5)
                # One press: the mouse events a browser makes up for a touch are not a second finger.
                self.assertEqual(scene_tops(page.events()).count(("push", BROWSER)), 1)
                self.assert_no_console_error(page)

    # Two fingers on two cards, lifted together: the first opens its browser,
    # the second's lift is withheld, as the desktop host plays it.
    def test_two_fingers_at_once_behave_as_on_the_desktop(self):
        (x1, y1), (x2, y2) = CATEGORY_01, CATEGORY_02
        desktop = run_desktop("\n".join([
            "wait 6", "touch-down %d %d 1" % (x1, y1), "touch-down %d %d 2" % (x2, y2), "wait 6",
            "touch-up %d %d 1" % (x1, y1), "touch-up %d %d 2" % (x2, y2), "wait 40"]) + "\n",
            tempfile.mkdtemp(dir=self.work), seed=1)
        b, page = self.open_page()
        self.wait_for_menu(page)
        page.pump(0.3)
        page.touch("touchStart", [(0, x1, y1), (1, x2, y2)])
        page.pump(0.1)
        page.touch("touchEnd", [])
        page.wait_for(lambda: ("push", BROWSER) in scene_tops(page.events()), 10, "the gun browser")
        page.pump(0.7)

        def after_menu(lines):
            events = [json.loads(line) for line in lines]
            start = next(i for i, e in enumerate(events) if e["type"] == "scene" and e["top"] == MENU)
            kept = []
            for e in events[start + 1:]:
                if e["type"] == "scene" or (e["type"] == "log" and e["text"].startswith("INPUT:")):
                    e.pop("frame")
                    kept.append(e)
            return kept
        self.assertEqual(after_menu(page.log_lines()), after_menu(desktop))
        self.assertIn("INPUT: touch 2 ended withheld from %s: a scene change is queued" % MENU,
                      [e.get("text") for e in after_menu(desktop)])

    # A new player opens the first pistol's range and shoots once, which
    # stores the pistols' first unlock point; the page is reloaded as soon as
    # that frame is saved, the game still playing. The same script then
    # finds the browser's guide answered and the point kept.
    def test_a_reload_mid_play_keeps_the_progress(self):
        script = self.site_script("reload.script")
        b, page = self.open_page("?script=%s&seed=1" % script)
        guide = "Tap a gun to open its range!"

        def guide_shown(events):
            return any(e["type"] == "node" and e.get("text") == guide and e["shown"] for e in events)

        def stored_score(events):
            return [e["value"] for e in events if e["type"] == "setting" and e["key"] == "unlockScore_01"]

        page.wait_for(lambda: any(e["type"] == "vibrate" for e in page.events()), 30, "the shot")
        shot = next(e["frame"] for e in page.events() if e["type"] == "vibrate")
        # IndexedDB commits when the browser gets to it, a frame or two after
        # the save is made at the shot frame's end: the reload comes the
        # moment the page says that frame is saved.
        page.wait_for(lambda: page.evaluate("Module.gunsimSavedThrough || 0") >= shot, 30, "the shot's save")
        first = page.events()
        page.console.clear()
        page.send("Page.reload")
        page.wait_for(lambda: len(stored_score(page.events())) >= 1, 30, "the range after the reload")
        second = page.events()
        self.assertTrue(guide_shown(first))
        self.assertEqual(stored_score(first), [0, 1])
        self.assertFalse(guide_shown(second))
        self.assertEqual(stored_score(second)[0], 1)
        self.assert_no_console_error(page)

    # Two tabs share one store, as two desktop games share a data folder:
    # the second says the game is open elsewhere and starts only once the
    # first has gone.
    def test_a_second_tab_waits_for_the_first(self):
        b, first = self.open_page()
        self.wait_for_menu(first)
        second = b.new_page()
        second.navigate(self.base + "index.html")
        second.pump(2.0)
        self.assertIn("open in another tab", second.evaluate("document.getElementById('status').textContent"))
        self.assertEqual(second.log_lines(), [])
        b.close_page(first)
        self.wait_for_menu(second)
        self.assert_no_console_error(second)

    def test_menu_browser_and_range_pictures_match_the_desktops(self):
        if Image is None:
            self.skipTest("no Pillow (Debian's python3-pil)")
        # The e2e layouts script as far as its range picture, at 1280 points;
        # then the range stays on show for the canvas's own picture.
        with open(os.path.join(ROOT, "tests", "e2e", "scripts", "layouts.script"), encoding="utf-8") as f:
            lines = f.read().replace("{next_page_x}", "1220").splitlines()
        end = next(i for i, line in enumerate(lines) if line.split("#")[0].split() == ["screenshot", "range"])
        text = "\n".join(lines[:end + 1] + ["wait 100000"]) + "\n"
        with open(os.path.join(SITE, "scripts", "layouts-1280.script"), "w", encoding="utf-8") as f:
            f.write(text)
        b, page = self.open_page("?script=scripts/layouts-1280.script")
        page.wait_for(lambda: page.evaluate("typeof Module !== 'undefined' && Module.calledRun === true && "
                                            "Module.FS.analyzePath('/screenshots/range.png').exists"),
                      120, "the range's picture")
        page.pump(0.3)
        canvas = os.path.join(self.work, "canvas-range.png")
        page.screenshot(canvas)
        for name in ("menu", "browser", "range"):
            with self.subTest(name):
                path = os.path.join(self.work, "web-%s.png" % name)
                with open(path, "wb") as out:
                    out.write(page.read_file("/screenshots/%s.png" % name))
                share = picture_difference(path, os.path.join(REFERENCES, "%s-1280.png" % name))
                self.assertLessEqual(share, SHARE_TOLERANCE, "%s: %.4f of the pixels differ" % (name, share))
        # What the canvas shows is that picture too.
        share = picture_difference(canvas, os.path.join(REFERENCES, "range-1280.png"))
        self.assertLessEqual(share, SHARE_TOLERANCE, "the canvas: %.4f of the pixels differ" % share)


if __name__ == "__main__":
    unittest.main(verbosity=2)
