"""A headless Chromium driven over the DevTools protocol, and a static server
for the site, both on 127.0.0.1 and both stopped by the test that starts them."""

import contextlib
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder):
    """Serves `folder` on 127.0.0.1; yields the site's base address."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def chromium_path():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class BrowserUnavailable(Exception):
    pass


class Page:
    """One tab: commands by id, events kept in order for the waits below."""

    def __init__(self, ws_url):
        self._ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self._next_id = 0
        self.console = []     # (level, text) in arrival order
        self.errors = []      # uncaught exceptions' texts, and the browser's own errors
        self.browser_log = []  # the browser's other notes: (level, source, text)
        self._events = []

    def close(self):
        with contextlib.suppress(Exception):
            self._ws.close()

    def _receive(self, timeout):
        self._ws.settimeout(timeout)
        message = json.loads(self._ws.recv())
        method = message.get("method")
        if method == "Runtime.consoleAPICalled":
            params = message["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append((params["type"], text))
        elif method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.errors.append(details.get("exception", {}).get("description") or details.get("text"))
        elif method == "Log.entryAdded":
            entry = message["params"]["entry"]
            if entry["level"] == "error":
                self.errors.append("%s: %s" % (entry.get("source"), entry["text"]))
            else:
                self.browser_log.append((entry["level"], entry.get("source"), entry["text"]))
        elif method is not None:
            self._events.append(message)
        return message

    def send(self, method, **params):
        self._next_id += 1
        ident = self._next_id
        self._ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + 60
        while True:
            message = self._receive(max(0.1, deadline - time.monotonic()))
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})

    def pump(self, seconds):
        """Takes in what arrives for `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                self._receive(max(0.01, deadline - time.monotonic()))
            except websocket.WebSocketTimeoutException:
                pass

    def wait_for(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise AssertionError("timed out after %ss waiting for %s" % (timeout, what))
            try:
                self._receive(0.05)
            except websocket.WebSocketTimeoutException:
                pass

    def wait_for_event(self, method, timeout):
        """The first event `method` that came (enabled by its domain), waiting for it."""
        def found():
            return next((m for m in self._events if m["method"] == method), None)
        self.wait_for(lambda: found() is not None, timeout, method)
        return found()

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("evaluate %s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def read_file(self, path):
        """A file of the game's file system, as bytes."""
        import base64
        text = self.evaluate("""(() => {
            const bytes = Module.FS.readFile(%s);
            let text = '';
            for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
            return btoa(text);
        })()""" % json.dumps(path))
        return base64.b64decode(text)

    def log_lines(self):
        """The event log so far: the console lines that are JSON objects."""
        lines = []
        for level, text in self.console:
            if level == "log" and text.startswith("{"):
                lines.append(text)
        return lines

    def events(self):
        return [json.loads(line) for line in self.log_lines()]

    def navigate(self, url):
        self.console.clear()
        self.send("Page.navigate", url=url)

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def mouse(self, kind, x, y):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1,
                  buttons=1 if kind != "mouseReleased" else 0)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def touch(self, kind, points):
        """`points`: [(id, x, y)]; kind touchStart, touchMove, touchEnd."""
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, x, y in points])

    def key(self, key, code, keycode):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=keycode)


class Browser:
    """Chromium on a port of its own with a profile of its own; its pages are
    `width` x `height` CSS pixels of `scale` device pixels each. With
    `autoplay`, sound may start before the first gesture."""

    def __init__(self, profile=None, width=1280, height=720, scale=1, autoplay=True):
        path = chromium_path()
        if path is None:
            raise BrowserUnavailable("no chromium on PATH")
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="gunsim-web-profile-")
        self.port = free_port()
        self.width, self.height, self.scale = width, height, scale
        self._process = subprocess.Popen(
            [path, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=%d" % self.port,
             "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
             *(["--autoplay-policy=no-user-gesture-required"] if autoplay else []), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._pages = []
        try:
            self._wait_until_up()
        except Exception:
            self.close()
            raise

    def _wait_until_up(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                raise BrowserUnavailable("chromium exited at start with %s" % self._process.returncode)
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/version" % self.port, timeout=1):
                    return
            except OSError:
                time.sleep(0.1)
        raise BrowserUnavailable("chromium did not open its DevTools port")

    def new_page(self):
        request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        with urllib.request.urlopen(request, timeout=10) as response:
            target = json.load(response)
        page = Page(target["webSocketDebuggerUrl"])
        page.target = target["id"]
        page.send("Runtime.enable")
        page.send("Log.enable")
        page.send("Page.enable")
        page.send("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                  deviceScaleFactor=self.scale, mobile=False)
        self._pages.append(page)
        return page

    def close_page(self, page):
        """Closes the tab, as a player closing it would."""
        with urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, page.target), timeout=10):
            pass
        page.close()
        self._pages.remove(page)

    def close(self):
        for page in self._pages:
            page.close()
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
