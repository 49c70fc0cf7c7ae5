"""What the browser tests share: the site served for a test class, a browser
of its own for each test, the desktop host run beside it for comparison, and
the readers of the event log and of pictures.

Each test has a browser of its own, with a fresh profile (its own settings
store). Where no browser can start, every test is skipped with the reason.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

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


def after_menu(lines, kinds=("scene",)):
    """The events of these kinds after the category menu came, frames aside,
    and the INPUT log lines: what an interactive page and a scripted desktop
    run can be compared on (their frame numbers differ)."""
    events = [json.loads(line) for line in lines]
    start = next(i for i, e in enumerate(events) if e["type"] == "scene" and e["top"] == MENU)
    kept = []
    for e in events[start + 1:]:
        if e["type"] in kinds or (e["type"] == "log" and e["text"].startswith("INPUT:")):
            e.pop("frame")
            kept.append(e)
    return kept


def picture_difference(path, reference):
    """The share of pixels apart, the picture shrunk to the reference's size
    (a picture of a frame twice the size is shrunk twice as much)."""
    shot = Image.open(path).convert("RGB")
    ref = Image.open(reference).convert("RGB")
    if shot.width % ref.width or shot.height * ref.width != ref.height * shot.width:
        return 1.0
    shot = shot.resize(ref.size, Image.BOX)
    diff = ImageChops.difference(shot, ref).getdata()
    return sum(1 for p in diff if max(p) > PIXEL_TOLERANCE) / len(diff)


def desktop_command(script_text, work, seed, log, app_version=10, extra=()):
    script = os.path.join(work, "desktop.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_text)
    return [GUNSIM, "--headless", "--script", script, "--assets", PACKED,
            "--data-dir", os.path.join(work, "data"), "--event-log", log,
            "--screenshot-dir", work, "--random-seed", str(seed),
            "--app-version", str(app_version), *extra]


def run_desktop(script_text, work, seed, app_version=10, extra=()):
    """The desktop host headless on the packed assets; its event-log lines."""
    log = os.path.join(work, "desktop.jsonl")
    subprocess.run(desktop_command(script_text, work, seed, log, app_version, extra),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300)
    with open(log, encoding="utf-8") as f:
        return f.read().splitlines()


def run_desktop_on_stdout(script_text, work, seed):
    """The desktop host headless with its event log on standard output, as
    the page's is on its console: its exit status and the log's lines."""
    run = subprocess.run(desktop_command(script_text, work, seed, "-"), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=300, text=True)
    return run.returncode, run.stdout.splitlines()


class SiteCase(unittest.TestCase):
    """Serves the site for the class's tests; each test opens its own pages."""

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
        shutil.rmtree(cls.work, ignore_errors=True)

    def open_page(self, query="", before_load=None, **kwargs):
        """A fresh browser's page on the site; `before_load` is page script
        that runs in the page before any of its own."""
        b = start_browser(self, **kwargs)
        page = b.new_page()
        if before_load:
            page.send("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        page.navigate(self.base + "index.html" + query)
        return b, page

    def wait_for_menu(self, page, timeout=30):
        page.wait_for(lambda: menu_reached(page), timeout, "the category menu")

    def scene_after(self, page, change, action, timeout=10):
        """Does `action`, then waits until the log has one more scene change
        `change` (such as ("push", BROWSER)) than it had before."""
        count = scene_tops(page.events()).count(change)
        action()
        page.wait_for(lambda: scene_tops(page.events()).count(change) > count, timeout, "%s %s" % change)

    def played(self, page, timeout=240):
        page.wait_for(lambda: page.evaluate("window.gunsimDone === true || window.gunsimFailure !== undefined"),
                      timeout, "the script's end")
        self.assertIsNone(page.evaluate("window.gunsimFailure === undefined ? null : window.gunsimFailure"))
        page.pump(0.2)
        return page.log_lines()

    def site_script(self, name=None, text=None):
        """A script put where the page can fetch it: one of this folder's, or
        `text` under `name`. Returns its path in the site."""
        if text is None:
            with open(os.path.join(HERE, "scripts", name), encoding="utf-8") as f:
                text = f.read()
        with open(os.path.join(SITE, "scripts", "test-" + name), "w", encoding="utf-8") as f:
            f.write(text)
        return "scripts/test-" + name

    def assert_no_console_error(self, page):
        self.assertEqual(page.errors, [])
        self.assertEqual([text for level, text in page.console if level == "error"], [])
