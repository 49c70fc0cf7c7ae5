"""The game in a real browser: headless Chromium over the DevTools protocol,
against the site scripts/web.sh writes, served from 127.0.0.1 by the test.

    GUNSIM_WEB_SITE=build-web/site GUNSIM=build-web/native/bin/gunsim \\
        /usr/bin/python3 tests/web/web_test.py

Each test has a browser of its own (tests/web/sitecase.py); where no browser
can start, every test is skipped with the reason.
"""

import json
import os
import tempfile
import unittest

from sitecase import (BROWSER, CATEGORY_01, CATEGORY_02, Image, MENU, REFERENCES, ROOT, SHARE_TOLERANCE, SiteCase,
                      after_menu, picture_difference, run_desktop, run_desktop_on_stdout, scene_tops,
                      without_machine_lines)


def canvas_size(page):
    """The canvas's size on the page (CSS pixels) and what it holds (pixels)."""
    return page.evaluate("(() => { const c = document.getElementById('canvas'), box = c.getBoundingClientRect();"
                         " return {css: [box.width, box.height], pixels: [c.width, c.height]}; })()")


class WebSite(SiteCase):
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

    # Runs that fail: the page says why, its log is what the desktop host
    # writes on standard output, and the whole of it is offered as a
    # download, as a run that ends well offers it. A launch refused (a gun
    # the catalogue lacks) ends in the refusal after the start-up's lines; a
    # script that fails part way (a member no screen has) ends in the closing
    # lines of the game's teardown; a script the host cannot read is refused
    # before the log is opened, which stays empty.
    def test_a_failed_run_logs_what_the_desktop_host_logs_and_offers_it(self):
        refusal = {"frame": 0, "type": "log", "tag": "gunsim", "priority": "error",
                   "text": "--gun 99:01: no category 99 in the catalogue"}
        cases = [  # name, script, why (the script's name in it), the log's last line
            ("refused", "gun 99:01\nwait 10\n", refusal["text"], refusal),
            ("part-way", "wait 40\ntap-member no_such_member\nwait 10\n",
             "{script}:2: tap-member: no shown node number 1 bound as 'no_such_member' in the running scene",
             {"type": "log", "text": "~ChooseGunType"}),
            ("unreadable", "wait 10\nfly 3\n", "{script}:2: unknown command 'fly'", None),
        ]
        for name, script, why, last in cases:
            with self.subTest(name):
                status, desktop = run_desktop_on_stdout(script, tempfile.mkdtemp(dir=self.work), seed=1)
                self.assertEqual(status, 2)
                site_script = self.site_script("failing-%s.script" % name, text=script)
                b, page = self.open_page("?script=%s&seed=1" % site_script)
                page.wait_for(lambda: page.evaluate("window.gunsimFailure !== undefined"), 30, "the failure")
                page.pump(0.2)
                why = why.format(script="/script/" + os.path.basename(site_script))
                self.assertEqual(page.evaluate("window.gunsimFailure"), why)
                self.assertEqual(page.evaluate("document.getElementById('status').firstChild.textContent"),
                                 "The game could not go on: %s. " % why)
                lines = page.log_lines()
                self.assertEqual(without_machine_lines(lines), without_machine_lines(desktop))
                if last is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertLessEqual(last.items(), json.loads(lines[-1]).items())
                self.assertEqual(page.evaluate("document.getElementById('event-log').download"), "events.jsonl")
                offered = page.evaluate("fetch(document.getElementById('event-log').href).then(r => r.text())")
                self.assertEqual(offered.splitlines(), lines)
                self.assertEqual(page.errors, [])

    # On a screen of twice the pixels too, whose canvas holds twice the
    # pixels each way: the page's points are still the window's. The
    # analytics name the card hit.
    def test_a_click_and_a_touch_on_a_category_card_open_its_browser(self):
        cases = [  # how, device pixel ratio, the card, its gun type
            ("click", 1, CATEGORY_01, "0"),
            ("touch", 1, CATEGORY_01, "0"),
            ("click", 2, CATEGORY_02, "1"),
            ("touch", 2, CATEGORY_02, "1"),
        ]
        for how, scale, (x, y), gun_type in cases:
            with self.subTest(how=how, scale=scale):
                b, page = self.open_page(scale=scale)
                self.wait_for_menu(page)
                page.pump(0.3)
                self.assertEqual(canvas_size(page), {"css": [1280, 720], "pixels": [1280 * scale, 720 * scale]})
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
                self.assertEqual([e["value"] for e in page.events() if e.get("event") == "typeSelected"], [gun_type])
                self.assert_no_console_error(page)

    # The window resized and the screen's pixel ratio changed under a
    # running game (the ratio alone, too, as when the page moves to another
    # screen): each time the canvas holds the window's CSS size in the
    # screen's pixels, the frame is fitted into the new window and drawn over
    # the whole fit (its far corner is no bar) and nowhere else (the bars stay
    # clear), and a click or a touch lands on the card under it.
    def test_a_resized_window_and_a_new_pixel_ratio_keep_the_picture_and_the_touches(self):
        if Image is None:
            self.skipTest("no Pillow (Debian's python3-pil)")
        steps = [  # window width, height, device pixel ratio, how the card is hit
            (1280, 720, 2, "click"),
            (960, 720, 2, "touch"),
            (960, 720, 1.5, "click"),
            (1600, 720, 1, "touch"),
        ]
        b, page = self.open_page()
        self.wait_for_menu(page)
        for step, (width, height, scale, how) in enumerate(steps):
            with self.subTest(width=width, height=height, scale=scale):
                page.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=scale, mobile=False)
                want = {"css": [width, height], "pixels": [round(width * scale), round(height * scale)]}
                page.wait_for(lambda: canvas_size(page) == want, 5, "the canvas resized")
                page.pump(0.3)
                fit = min(width / 1280, height / 720)
                left, top = (width - 1280 * fit) / 2, (height - 720 * fit) / 2
                shot = os.path.join(self.work, "resized-%d.png" % step)
                page.screenshot(shot)
                with Image.open(shot) as picture:
                    self.assertEqual(picture.size, tuple(want["pixels"]))
                    # The menu's far corner, inside the fit: drawn, not left black.
                    corner = picture.convert("L").crop((
                        round((left + 1280 * fit * 0.75) * scale), round((top + 720 * fit * 0.75) * scale),
                        round((left + 1280 * fit) * scale) - 1, round((top + 720 * fit) * scale) - 1))
                    self.assertGreater(corner.getextrema()[1], 40, "the fit's far corner is black")
                    # The bars beside the fit hold nothing of the menu, whose
                    # sunburst reaches past the design area.
                    fit_box = [round(v * scale) for v in (left, top, left + 1280 * fit, top + 720 * fit)]
                    bars = [(0, 0, fit_box[0] - 1, picture.height), (fit_box[2] + 1, 0, picture.width, picture.height),
                            (0, 0, picture.width, fit_box[1] - 1), (0, fit_box[3] + 1, picture.width, picture.height)]
                    for bar in (b for b in bars if b[2] > b[0] and b[3] > b[1]):
                        self.assertEqual(picture.convert("L").crop(bar).getextrema()[1], 0,
                                         "drawn in the bar %s" % (bar,))
                x, y = left + CATEGORY_01[0] * fit, top + CATEGORY_01[1] * fit

                def hit():
                    if how == "click":
                        page.click(x, y)
                    else:
                        page.touch("touchStart", [(0, x, y)])
                        page.touch("touchEnd", [])
                self.scene_after(page, ("push", BROWSER), hit)
                page.pump(0.3)
                self.scene_after(page, ("pop", MENU), lambda: page.key("Escape", "Escape", 27))
                page.pump(0.3)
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

    # The e2e layouts script as far as its range picture at each width the
    # desktop has reference pictures for, the window that width; and once on
    # a screen of twice the pixels, whose canvas (and so the game's own
    # pictures) has twice the pixels each way, held to the desktop's
    # pictures of a frame that size. The range then stays on show for the
    # canvas's own picture.
    PICTURE_SIZES = [  # width, height, device pixel ratio, the reference pictures' suffix
        (1280, 720, 1, "1280"),
        (960, 720, 1, "960"),
        (1560, 720, 1, "1560"),
        (1280, 720, 2, "2560x1440"),
    ]

    def test_menu_browser_and_range_pictures_match_the_desktops(self):
        if Image is None:
            self.skipTest("no Pillow (Debian's python3-pil)")
        with open(os.path.join(ROOT, "tests", "e2e", "scripts", "layouts.script"), encoding="utf-8") as f:
            template = f.read()
        for width, height, scale, references in self.PICTURE_SIZES:
            with self.subTest(width=width, height=height, scale=scale):
                self.check_pictures(template, width, height, scale, references)

    def check_pictures(self, template, width, height, scale, references):
        lines = template.replace("{next_page_x}", str(width - 60)).splitlines()
        end = next(i for i, line in enumerate(lines) if line.split("#")[0].split() == ["screenshot", "range"])
        name = "layouts-%dx%d@%d.script" % (width, height, scale)
        script = self.site_script(name, text="\n".join(lines[:end + 1] + ["wait 100000"]) + "\n")
        b, page = self.open_page("?script=%s&size=%dx%d" % (script, width, height),
                                 width=width, height=height, scale=scale)
        page.wait_for(lambda: page.evaluate("typeof Module !== 'undefined' && Module.calledRun === true && "
                                            "Module.FS.analyzePath('/screenshots/range.png').exists"),
                      120, "the range's picture")
        page.pump(0.3)
        canvas = os.path.join(self.work, "canvas-range-%dx%d@%d.png" % (width, height, scale))
        page.screenshot(canvas)
        for picture in ("menu", "browser", "range"):
            path = os.path.join(self.work, "web-%s-%dx%d@%d.png" % (picture, width, height, scale))
            with open(path, "wb") as out:
                out.write(page.read_file("/screenshots/%s.png" % picture))
            with Image.open(path) as shot:
                self.assertEqual(shot.size, (width * scale, height * scale), picture)
            share = picture_difference(path, os.path.join(REFERENCES, "%s-%s.png" % (picture, references)))
            self.assertLessEqual(share, SHARE_TOLERANCE, "%s: %.4f of the pixels differ" % (picture, share))
        # What the canvas shows is that picture too.
        share = picture_difference(canvas, os.path.join(REFERENCES, "range-%s.png" % references))
        self.assertLessEqual(share, SHARE_TOLERANCE, "the canvas: %.4f of the pixels differ" % share)

if __name__ == "__main__":
    unittest.main(verbosity=2)
