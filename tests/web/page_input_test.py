"""What the page itself turns into the game's input, in a real browser: the
back key (Escape, the browser's back), the page hidden and shown again,
vibration through navigator.vibrate, and sound let out at the first gesture.

    GUNSIM_WEB_SITE=build-web/site GUNSIM=build-web/native/bin/gunsim \\
        /usr/bin/python3 tests/web/page_input_test.py

Interactive pages run frames at the browser's pace, so what they log is
compared with the desktop host's log of the same steps frames aside.
"""

import json
import tempfile
import unittest

from sitecase import BROWSER, CATEGORY_01, MENU, SiteCase, run_desktop, scene_tops, start_browser

RANGE = "Gun"
# On the first pistol's range: on the gun, clear of every button.
ON_THE_GUN = (700, 300)
RESUMED = "gunsim: sound: the audio context resumed at the first gesture"
AUDIO_STATE = "(Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none')"

# Stands in for the browser's navigator.vibrate, keeping what it was asked.
VIBRATE_STUB = """
window.vibrations = [];
Navigator.prototype.vibrate = function (pattern) { window.vibrations.push(pattern); return true; };
"""
NO_VIBRATE = "delete Navigator.prototype.vibrate;"
# A page the test hides and shows by saying so, while the browser goes on
# giving it animation frames (a browser hiding a tab stops them itself).
SAID_HIDDEN = """
window.pageHidden = false;
Object.defineProperty(Document.prototype, 'hidden', { get: () => window.pageHidden, configurable: true });
Object.defineProperty(Document.prototype, 'visibilityState',
                      { get: () => (window.pageHidden ? 'hidden' : 'visible'), configurable: true });
window.sayHidden = function (hidden) {
  window.pageHidden = hidden;
  document.dispatchEvent(new Event('visibilitychange'));
};
"""

# Goes back in the history from the animation frame after the game's first,
# and keeps the game's frame count at each back the page hears.
BACK_AT_FIRST_FRAME = """
window.backsAtFrame = [];
window.addEventListener('popstate', () => window.backsAtFrame.push(window.Module.gunsimFrames || 0));
(function backAfterFirstFrame() {
  requestAnimationFrame(() => {
    if (window.Module && window.Module.gunsimFrames >= 1) history.back(); else backAfterFirstFrame();
  });
})();
"""


def history_back(page):
    """The browser's back button: the history entry before the current one."""
    history = page.send("Page.getNavigationHistory")
    page.send("Page.navigateToHistoryEntry", entryId=history["entries"][history["currentIndex"] - 1]["id"])


def game_events_after_menu(lines):
    """Everything the game logged after the menu came, frames aside."""
    events = [json.loads(line) for line in lines]
    start = next(i for i, e in enumerate(events) if e["type"] == "scene" and e["top"] == MENU)
    kept = []
    for e in events[start + 1:]:
        if e["type"] != "machine":
            e.pop("frame")
            kept.append(e)
    return kept


def range_script(*commands):
    """The first pistol's range from launch, then `commands`, then play on."""
    return "\n".join(["gun 01:01", "wait 30", *commands, "wait 100000"]) + "\n"


class PageInput(SiteCase):
    def frames(self, page):
        return page.evaluate("Module.gunsimFrames || 0")

    def open_menu(self, **kwargs):
        b, page = self.open_page(**kwargs)
        self.wait_for_menu(page)
        page.pump(0.3)
        return b, page

    def open_browser(self, page):
        self.scene_after(page, ("push", BROWSER), lambda: page.click(*CATEGORY_01))
        page.pump(0.3)

    def open_range(self, script_name, script_text, **kwargs):
        """A scripted page on the first pistol's range, once it takes touches."""
        script = self.site_script(script_name, text=script_text)
        b, page = self.open_page("?script=%s&seed=1" % script, **kwargs)
        page.wait_for(lambda: ("push", RANGE) in scene_tops(page.events()), 30, "the range")
        pushed = next(e["frame"] for e in page.events() if e["type"] == "scene" and e["top"] == RANGE)
        page.wait_for(lambda: self.frames(page) > pushed + 30, 10, "the range's first frames")
        return b, page

    def desktop(self, script):
        """The desktop host's log of `script` as far as its last frame: the
        lines of that frame are its teardown's (each script here ends in a
        wait in which nothing happens)."""
        lines = run_desktop(script, tempfile.mkdtemp(dir=self.work), seed=1)
        last = json.loads(lines[-1])["frame"]
        return game_events_after_menu([line for line in lines if json.loads(line)["frame"] < last])

    # --- the back key ---

    # The browser opened and left twice: the second time shows that the page
    # put its history entry back after the first. Then the back key on the
    # menu leaves the game, which ends the run with the desktop host's
    # closing lines.
    def test_escape_and_the_browsers_back_are_the_back_key(self):
        script = "wait 6\n" + "tap %d %d\nwait 30\nkey back\nwait 30\n" % CATEGORY_01 * 2 + "key back\nwait 30\n"
        desktop = game_events_after_menu(run_desktop(script, tempfile.mkdtemp(dir=self.work), seed=1))
        self.assertEqual([(e["action"], e["top"]) for e in desktop if e["type"] == "scene"],
                         [("push", BROWSER), ("pop", MENU)] * 2)
        self.assertIn({"type": "exit"}, desktop)

        def escape(page):
            page.key("Escape", "Escape", 27)

        for name, press in (("Escape", escape), ("the browser's back", history_back)):
            with self.subTest(name):
                b, page = self.open_menu()
                history = page.send("Page.getNavigationHistory")
                for _ in range(2):
                    self.open_browser(page)
                    self.scene_after(page, ("pop", MENU), lambda: press(page))
                    page.pump(0.3)
                # Still the page it was, at the history entry it was.
                self.assertEqual(scene_tops(page.events()).count(("run", "Preload")), 1)
                after = page.send("Page.getNavigationHistory")
                self.assertEqual((after["currentIndex"], len(after["entries"])),
                                 (history["currentIndex"], len(history["entries"])))
                press(page)
                page.wait_for(lambda: page.evaluate("window.gunsimDone === true"), 10, "the game's end")
                page.pump(0.2)
                self.assertEqual(game_events_after_menu(page.log_lines()), desktop)
                self.assert_no_console_error(page)

    # Until the game's first frame the page puts nothing in the history, so
    # a back while the game's code is still coming leaves the page, as it
    # leaves any page still loading, and no back is taken unseen. From the
    # first frame the back is the back key: one on the preload screen, which
    # has none, changes nothing there and its entry is put back, and the
    # menu's back key then leaves the game, as on the desktop.
    def test_the_browsers_back_while_the_game_loads(self):
        def entries(page):
            history = page.send("Page.getNavigationHistory")
            return [entry["url"] for entry in history["entries"]], history["currentIndex"]

        with self.subTest("before the first frame"):
            b = start_browser(self)
            page = b.new_page()
            blank, _ = entries(page)
            page.send("Fetch.enable", patterns=[{"urlPattern": "*gunsim.wasm"}])
            page.navigate(self.base + "index.html")
            page.wait_for_event("Fetch.requestPaused", 30)
            page.pump(0.2)
            site = blank + [self.base + "index.html"]
            self.assertEqual(entries(page), (site, 1))
            history_back(page)

            def left():
                try:
                    return entries(page) == (site, 0)
                except RuntimeError:  # between the two documents
                    return False
            page.wait_for(left, 10, "the page before")
            self.assertEqual(page.log_lines(), [])

        with self.subTest("on the preload screen"):
            desktop = game_events_after_menu(run_desktop("key back\nwait 30\nkey back\nwait 30\n",
                                                         tempfile.mkdtemp(dir=self.work), seed=1))
            self.assertIn({"type": "exit"}, desktop)
            b, page = self.open_page(before_load=BACK_AT_FIRST_FRAME)
            self.wait_for_menu(page)
            page.pump(0.3)
            backs = page.evaluate("window.backsAtFrame")
            menu = next(e["frame"] for e in page.events() if e["type"] == "scene" and e["top"] == MENU)
            self.assertEqual(len(backs), 1)
            self.assertLess(backs[0], menu, "the back came after the preload")
            urls, current = entries(page)
            self.assertEqual((urls[1:], current), ([self.base + "index.html"] * 2, 2))
            history_back(page)
            page.wait_for(lambda: page.evaluate("window.gunsimDone === true"), 10, "the game's end")
            page.pump(0.2)
            self.assertEqual(scene_tops(page.events()), [("run", "Preload"), ("replace", MENU)])
            self.assertEqual(game_events_after_menu(page.log_lines()), desktop)
            self.assert_no_console_error(page)

    # --- the page hidden and shown ---

    # Hidden, the game is in the background and runs no frames; shown, it is
    # in front and takes a tap, and its log is the desktop host's for a game
    # sent to the background and back before that tap.
    def test_a_hidden_page_is_the_game_in_the_background(self):
        desktop = self.desktop("wait 6\nbackground\nwait 30\nforeground\ntap %d %d\nwait 40\n" % CATEGORY_01)

        others = []

        def another_tab_in_front(b, page, hidden):
            if hidden:
                others.append(b.new_page())
            else:
                page.send("Page.bringToFront")
                b.close_page(others.pop())

        def said_hidden(b, page, hidden):
            page.evaluate("sayHidden(%s)" % ("true" if hidden else "false"))

        cases = [  # how the page is hidden, what the page runs before its own script
            ("another tab in front", another_tab_in_front, None),
            ("hidden with animation frames coming on", said_hidden, SAID_HIDDEN),
        ]
        for name, set_hidden, before_load in cases:
            with self.subTest(name):
                b, page = self.open_menu(before_load=before_load)
                set_hidden(b, page, True)
                page.wait_for(lambda: page.evaluate("document.hidden"), 5, "the page hidden")
                page.pump(0.1)
                hidden_at = self.frames(page)
                page.pump(0.5)
                self.assertEqual(self.frames(page), hidden_at, "frames ran in the background")
                set_hidden(b, page, False)
                page.wait_for(lambda: not page.evaluate("document.hidden"), 5, "the page shown")
                page.wait_for(lambda: self.frames(page) > hidden_at + 5, 5, "frames after the page is shown")
                self.open_browser(page)
                page.pump(0.4)
                self.assertEqual(game_events_after_menu(page.log_lines()), desktop)
                self.assert_no_console_error(page)

    # --- vibration ---

    # The game asks for 100 ms at each shot. The page passes that on where
    # the browser can vibrate and the player has touched the page (before,
    # the browser refuses and says so); without navigator.vibrate the game
    # plays on as it did.
    def test_a_shot_vibrates_through_the_browser_where_it_can(self):
        cases = [  # the page's navigator.vibrate, who fires, what it was asked
            ("stubbed", "a click", VIBRATE_STUB, [100]),
            ("stubbed", "the script", VIBRATE_STUB, []),
            ("absent", "a click", NO_VIBRATE, None),
            ("the browser's", "the script", None, None),
        ]
        for case, (vibrate, shooter, before_load, asked) in enumerate(cases):
            with self.subTest(vibrate=vibrate, shooter=shooter):
                commands = ["tap %d %d" % ON_THE_GUN] if shooter == "the script" else []
                script = range_script(*commands)
                b, page = self.open_range("vibrate-%d.script" % case, script, before_load=before_load)
                if shooter == "a click":
                    page.click(*ON_THE_GUN)
                page.wait_for(lambda: any(e["type"] == "vibrate" for e in page.events()), 10, "the shot")
                page.pump(0.3)
                shot = [e for e in page.events() if e["type"] in ("vibrate", "sound")]
                self.assertEqual([(e["type"], e.get("length", e.get("file"))) for e in shot],
                                 [("sound", "shot_01.ogg"), ("vibrate", 100)])
                if asked is not None:
                    self.assertEqual(page.evaluate("window.vibrations"), asked)
                self.assert_no_console_error(page)
                said = [text for level, text in page.console if not text.startswith("{")]
                said += [text for level, source, text in page.browser_log]
                self.assertEqual([text for text in said if "vibrate" in text.lower()], [])

    # --- sound at the first gesture ---

    # The script's own shot opens the sound, which the browser holds until
    # the player does something; the first click, touch or key lets it out,
    # saying so once, and no later gesture says it again. Escape is no
    # gesture to the browser: the sound waits for the next one.
    def test_sound_starts_at_the_first_gesture_saying_so_once(self):
        def click(page):
            page.click(*ON_THE_GUN)

        def touch(page):
            page.touch("touchStart", [(0, 20, 700)])
            page.touch("touchEnd", [])

        def key(page):
            page.key("a", "KeyA", 65)

        def escape(page):
            page.key("Escape", "Escape", 27)

        cases = [  # the gestures in turn, the one that lets the sound out
            ([click, key], 0),
            ([touch, click], 0),
            ([key, touch], 0),
            ([escape, click, key], 1),
        ]
        for gestures, letting_out in cases:
            with self.subTest(" then ".join(g.__name__ for g in gestures)):
                b, page = self.open_range("sound.script", range_script("tap %d %d" % ON_THE_GUN), autoplay=False)
                page.wait_for(lambda: page.evaluate(AUDIO_STATE) != "none", 10, "the sound opened")
                for i, gesture in enumerate([None] + gestures):
                    if gesture is not None:
                        gesture(page)
                    if i <= letting_out:
                        page.pump(0.3)
                        self.assertEqual(page.evaluate(AUDIO_STATE), "suspended")
                        self.assertNotIn(RESUMED, [text for level, text in page.console])
                    else:
                        page.wait_for(lambda: page.evaluate(AUDIO_STATE) == "running", 5, "the sound let out")
                page.pump(0.3)
                self.assertEqual([text for level, text in page.console if text == RESUMED], [RESUMED])
                self.assert_no_console_error(page)


if __name__ == "__main__":
    unittest.main(verbosity=2)
