"""Runs the gunsim host as a child process and reads what it leaves behind.

The play-through tests drive the whole game the way a player would, through
gunsim's scripts, and judge it by its event log: one JSON object a line, each
with the frame it happened in. This module holds what every test needs:

- where the programs and assets are (from the environment ctest gives),
- `Run`: one headless run with its exit status, error output and event log,
- the *trace*: the log reduced to what the game tells the outside world and
  keeps (analytics, ads, vibration, the exit request, scene changes, settings),
  rendered as short texts such as "ad 1" or "setting isNewPlayer=false",
- markers: `# @name` at the end of a script line names the frame in which
  that line's input has been given, so a test can ask what happened *then*,
- `dump-tree` snapshots, looked up by member name,
- a virtual X display (Xvfb) for the runs in a real window.
"""

import fnmatch
import json
import os
import re
import shlex
import select
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "scripts")
DEMO_SCRIPT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "desktop", "demo.script")

GUNSIM = os.environ.get("GUNSIM", "")
ASSETS = os.environ.get("GUNSIM_ASSETS", "")
PACKED = os.environ.get("GUNSIM_PACKED", "")
WORK = os.environ.get("E2E_WORK", "")
# A cross build's gunsim is the target's program: it runs under this emulator.
EMULATOR = shlex.split(os.environ.get("GE_TEST_EMULATOR", ""))

# What a sanitizer prints when it finds something; any of these on standard
# error fails a run, whatever its exit status.
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "WARNING: ThreadSanitizer", "SUMMARY: UndefinedBehaviorSanitizer")

# The log's kinds that make up the trace.
TRACE_TYPES = ("analytics", "ad", "vibrate", "exit", "scene", "setting")

# Layout of the settings store the engine keeps in the data folder: the
# SQLite file and, beside it, the journal of sets not yet folded into it
# (engine/resources/SettingsJournal.h): a 64-byte header (magic, generation)
# and 1023 slots of 64 bytes, in the machine's byte order.
STORE_NAME = "UserDefault.sqlite"
JOURNAL_SUFFIX = "-sets"
JOURNAL_MAGIC = b"GESETS1\0"
JOURNAL_SLOT = 64
JOURNAL_SLOTS = 1023


def require_environment():
    missing = [name for name, value in (("GUNSIM", GUNSIM), ("GUNSIM_ASSETS", ASSETS)) if not value]
    if missing:
        raise SystemExit("set " + ", ".join(missing) + " (ctest does; see tests/e2e/CMakeLists.txt)")


def work_dir(name):
    """A fresh folder for one test's files, under E2E_WORK (the build tree) or /tmp."""
    base = WORK or tempfile.gettempdir()
    path = os.path.join(base, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def script_path(name):
    return os.path.join(SCRIPTS, name)


# --- event log ---------------------------------------------------------------------------------

def read_log(path):
    """The log's lines as objects. A last line without its newline is what a
    killed writer leaves; it is dropped, every other line must parse."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    complete = text.split("\n")[:-1]
    events = []
    for number, line in enumerate(complete, 1):
        try:
            events.append(json.loads(line))
        except json.JSONDecodeError as bad:
            raise AssertionError(f"{path}:{number}: not a JSON object: {line!r} ({bad})")
    return events


def render(event):
    """The short text of one trace event."""
    kind = event["type"]
    if kind == "analytics":
        text = "analytics " + event["event"]
        if "key" in event:
            text += f" {event['key']}={event['value']}"
        return text
    if kind == "ad":
        return "ad " + str(event.get("position"))
    if kind == "vibrate":
        return f"vibrate {event['length']}"
    if kind == "exit":
        return "exit"
    if kind == "scene":
        return f"scene {event['action']} {event['top']} {event['depth']}"
    if kind == "setting":
        value = event["value"]
        value = ("true" if value else "false") if isinstance(value, bool) else value
        return f"setting {event['key']}={value}"
    raise ValueError(kind)


@dataclass
class TraceEvent:
    index: int     # position in the trace
    frame: int
    text: str
    raw: dict


def trace_of(events):
    out = []
    for event in events:
        if event["type"] in TRACE_TYPES:
            out.append(TraceEvent(len(out), event["frame"], render(event), event))
    return out


def settings_written(events):
    """Key -> last value written, in the order of the "setting" lines."""
    last = {}
    for event in events:
        if event["type"] == "setting":
            last[event["key"]] = event["value"]
    return last


# --- scripts and their markers -----------------------------------------------------------------

MARKER = re.compile(r"#\s*@([A-Za-z0-9_]+)\s*$")


def script_markers(text):
    """Marker name -> the frame number that events caused by the marked line's
    last input carry, following the player's timing: commands run between
    frames, an event they cause carries the frame before; tap and tap-member
    are down, one frame, up; drag N is down, N frames each ending in a move,
    up after the last move."""
    frame = 0
    markers = {}
    for line in text.splitlines():
        code = line.split("#", 1)[0].split()
        if code:
            command, args = code[0], code[1:]
            if command == "wait":
                frame += int(args[0])
            elif command == "wait-seconds":
                frame += int(float(args[0]) * 60 + 0.5)
            elif command in ("tap", "tap-member"):
                frame += 1
            elif command == "drag":
                frame += int(args[4])
        found = MARKER.search(line)
        if found:
            name = found.group(1)
            if name in markers:
                raise ValueError(f"marker @{name} is used twice")
            markers[name] = frame
    return markers


# --- runs ---------------------------------------------------------------------------------------

@dataclass
class Run:
    args: list
    status: int
    stderr: str
    events: list
    log_path: str
    markers: dict = field(default_factory=dict)

    @property
    def trace(self):
        if not hasattr(self, "_trace"):
            self._trace = trace_of(self.events)
        return self._trace

    def of_type(self, kind):
        return [e for e in self.events if e["type"] == kind]

    def at(self, marker):
        return self.markers[marker]

    def dump(self, frame):
        """The dump-tree taken in `frame` (the first one when several were)."""
        nodes = [e for e in self.events if e["type"] == "node" and e["frame"] == frame]
        if not nodes:
            raise AssertionError(f"no dump-tree in frame {frame}")
        first_scene = [i for i, n in enumerate(nodes) if n["depth"] == 0]
        end = first_scene[1] if len(first_scene) > 1 else len(nodes)
        return Tree(nodes[:end])

    def dump_at(self, marker):
        return self.dump(self.at(marker))

    def sanitizer_report(self):
        return next((line for line in self.stderr.splitlines()
                     if any(mark in line for mark in SANITIZER_MARKS)), None)


class Tree:
    """One dump-tree: nodes in walk order, parents first."""

    def __init__(self, nodes):
        self.nodes = nodes

    def screen(self):
        return self.nodes[1]["class"] if len(self.nodes) > 1 else None

    def members(self, name):
        return [n for n in self.nodes if n.get("member") == name]

    def member(self, name, nth=1):
        found = self.members(name)
        if len(found) < nth:
            raise AssertionError(f"no member {name!r} number {nth} in the {self.screen()} tree")
        return found[nth - 1]

    def shown(self, name, nth=1):
        return self.member(name, nth)["shown"]

    def subtree(self, node):
        """The node and its descendants."""
        start = self.nodes.index(node)
        out = [node]
        for n in self.nodes[start + 1:]:
            if n["depth"] <= node["depth"]:
                break
            out.append(n)
        return out

    def of_class(self, cls, under=None):
        nodes = self.subtree(under) if under else self.nodes
        return [n for n in nodes if n["class"] == cls]


def gunsim_command(script, data_dir, app_version=10, assets=None, log_path=None, screenshot_dir=None,
                   extra=()):
    args = EMULATOR + [GUNSIM, "--headless", "--script", script, "--data-dir", data_dir,
            "--app-version", str(app_version), "--assets", assets or ASSETS, "--event-log", log_path]
    if screenshot_dir:
        args += ["--screenshot-dir", screenshot_dir]
    return args + list(extra)


def run_gunsim(script, data_dir, log_path, app_version=10, assets=None, screenshot_dir=None, extra=(),
               timeout=600):
    """One headless run of the script file `script` to its end."""
    args = gunsim_command(script, data_dir, app_version, assets, log_path, screenshot_dir, extra)
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=timeout)
    events = read_log(log_path) if os.path.exists(log_path) else []
    with open(script, encoding="utf-8") as f:
        markers = script_markers(f.read())
    return Run(args, proc.returncode, proc.stderr, events, log_path, markers)


def play(work, name, script, data_dir=None, **kwargs):
    """Runs tests/e2e/scripts/`script` with its files under `work`/`name`;
    draws only for screenshots (the game runs every frame either way)."""
    data_dir = data_dir or os.path.join(work, name + "-data")
    extra = list(kwargs.pop("extra", ())) + ["--draw-every", str(kwargs.pop("draw_every", 0))]
    if "seed" in kwargs:
        extra += ["--random-seed", str(kwargs.pop("seed"))]
    return run_gunsim(script_path(script), data_dir, os.path.join(work, name + ".jsonl"), extra=extra,
                      screenshot_dir=os.path.join(work, name + "-shots"), **kwargs)


def start_gunsim(args):
    return subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            start_new_session=True)


def kill_hard(proc):
    """SIGKILL, the way the system ends an app; returns its error output."""
    os.kill(proc.pid, signal.SIGKILL)
    _, err = proc.communicate(timeout=60)
    return err


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.01)
    raise AssertionError(f"timed out waiting for {what}")


# --- the settings store -------------------------------------------------------------------------

def read_store(data_dir):
    """Key -> value of the store in `data_dir`, read from a copy so that the
    original and its journal stay as the game left them. Booleans come back as
    bools. Raises sqlite3.DatabaseError for a store that cannot be read."""
    if not os.path.isfile(os.path.join(data_dir, STORE_NAME)):
        raise sqlite3.DatabaseError(f"no {STORE_NAME} in {data_dir}")
    with tempfile.TemporaryDirectory() as copy:
        for suffix in ("", "-wal", "-shm"):
            source = os.path.join(data_dir, STORE_NAME + suffix)
            if os.path.exists(source):
                shutil.copy(source, os.path.join(copy, STORE_NAME + suffix))
        db = sqlite3.connect(os.path.join(copy, STORE_NAME))
        try:
            check = db.execute("PRAGMA integrity_check").fetchone()[0]
            if check != "ok":
                raise sqlite3.DatabaseError("integrity_check: " + check)
            kinds = db.execute("SELECT key, kind, value FROM settings").fetchall()
            folded = db.execute("PRAGMA user_version").fetchone()[0] & 0xFFFFFFFF
        finally:
            db.close()
    kinds += journal_records(os.path.join(data_dir, STORE_NAME + JOURNAL_SUFFIX), folded)
    store = {}
    for key, kind, value in kinds:
        store[key] = bool(value) if kind == 0 else int(value)
    return store


def _fnv1a(data):
    h = 0xCBF29CE484222325
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def journal_records(path, folded):
    """(key, kind, value) of the journal of sets at `path`, oldest first: the
    whole records of its generation, unless the store file (whose user
    version is `folded`) has already taken that generation."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    if len(data) != JOURNAL_SLOT * (JOURNAL_SLOTS + 1) or data[:8] != JOURNAL_MAGIC:
        return []
    order = "<" if sys.byteorder == "little" else ">"
    generation = struct.unpack_from(order + "Q", data, 8)[0]
    if generation <= folded:
        return []
    records = []
    for n in range(JOURNAL_SLOTS):
        slot = data[JOURNAL_SLOT * (n + 1):JOURNAL_SLOT * (n + 2)]
        slot_generation, index, kind, length = struct.unpack_from(order + "QIBB", slot, 0)
        value, check = struct.unpack_from(order + "qQ", slot, 48)
        if (slot_generation != generation or index != n or kind > 1 or length > 34
                or check != _fnv1a(slot[:56])):
            break
        records.append((slot[14:14 + length].decode("utf-8"), kind, value))
    return records


# --- neighbours ---------------------------------------------------------------------------------

def parse_expected(spec):
    """'text@+1' -> (pattern, frame offset, None for any frame). Only a signed
    number or "*" after the last "@" is an offset: gun tags hold "@" too."""
    found = re.fullmatch(r"(.*)@([+-]\d+|\*)", spec)
    if found:
        return found.group(1), None if found.group(2) == "*" else int(found.group(2))
    return spec, 0


def matches(event, spec, anchor_frame):
    pattern, offset = parse_expected(spec)
    if not fnmatch.fnmatchcase(event.text, pattern):
        return False
    return offset is None or event.frame == anchor_frame + offset


def describe(events):
    return ", ".join(f"[{e.frame}] {e.text}" for e in events) or "nothing"


def check_neighbours(run, name, at, match, before, after):
    """Finds the trace event matching `match` in the frame the marker `at`
    names ("marker", "marker+2", "marker-1"; None: its first appearance) and checks the events around it:
    `before` lists those just before it, nearest last; `after` those just
    after it, nearest first. Each is a pattern ("setting unlockScore_01=*"),
    optionally with "@offset", the frame relative to the event's ("@+1"), or
    "@*" for any frame; "-" says no other event falls in the same frame on
    that side, "$" that the trace ends there. Returns a failure message, or
    None when all holds."""
    trace = run.trace
    candidates = [e for e in trace if fnmatch.fnmatchcase(e.text, match)]
    if at is None:
        if not candidates:
            return f"{name}: {match!r} never sent"
        here = candidates
    else:
        found = re.fullmatch(r"([A-Za-z0-9_]+)([+-]\d+)?", at)
        marker, offset = found.group(1), int(found.group(2) or 0)
        if marker not in run.markers:
            return f"{name}: the script has no marker @{marker}"
        frame = run.markers[marker] + offset
        here = [e for e in candidates if e.frame == frame]
    if not here:
        elsewhere = ", ".join(str(e.frame) for e in candidates[:12]) or "never"
        in_frame = [e for e in trace if e.frame == frame]
        return (f"{name}: {match!r} not sent at its trigger @{at} (frame {frame}); sent in frames: {elsewhere}; "
                f"frame {frame} has: {describe(in_frame)}")
    event = here[0]

    def side(expected, step):
        problems = []
        i = event.index
        for spec in (reversed(expected) if step < 0 else expected):
            i += step
            neighbour = trace[i] if 0 <= i < len(trace) else None
            if spec == "$":
                if neighbour is not None:
                    problems.append(f"expected the end of the trace, got [{neighbour.frame}] {neighbour.text}")
                break
            if spec == "-":
                if neighbour is not None and neighbour.frame == event.frame:
                    problems.append(f"expected nothing else in frame {event.frame}, got {neighbour.text}")
                break
            if neighbour is None:
                problems.append(f"expected {spec!r}, got the end of the trace")
                break
            if not matches(neighbour, spec, event.frame):
                problems.append(f"expected {spec!r}, got [{neighbour.frame}] {neighbour.text}")
                break
        return problems

    problems = [("before: " + p) for p in side(before, -1)] + [("after: " + p) for p in side(after, +1)]
    if problems:
        window = trace[max(0, event.index - len(before) - 1):event.index + len(after) + 2]
        return f"{name} [{event.frame}] {event.text}: " + "; ".join(problems) + f"\n    around it: {describe(window)}"
    return None


# --- a virtual X display, for runs in a real window ---------------------------------------------

X_SCREEN = (1280, 800)


class VirtualDisplay:
    """An Xvfb server of X_SCREEN's size on a display number it picks itself.

    Xvfb takes the first free number and writes it to -displayfd only once it
    accepts connections, so tests running side by side (or other X servers on
    the machine) never share a display or connect to one that is still
    starting or already going."""

    def __init__(self):
        self.proc = None
        self.name = None

    def start(self):
        if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
            return "Xvfb or xdotool is not installed (scripts/install-deps.sh installs them)"
        # A server that named its display can still be gone before a client
        # connects (seen once in a loaded run: the game found no X server);
        # one more server is tried before the cases are given up.
        why = None
        for _ in range(2):
            why = self._start_server()
            if why is None:
                why = self._await_client()
                if why is None:
                    return None
                self.stop()
        return why

    def _await_client(self):
        deadline = time.monotonic() + 10
        while self.proc.poll() is None:
            probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=self.name),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
            if probe.returncode == 0 and self.proc.poll() is None:
                return None
            if time.monotonic() > deadline:
                break
            time.sleep(0.1)
        return f"the X server on {self.name} took no client"

    def _start_server(self):
        read_end, write_end = os.pipe()
        try:
            proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                     f"{X_SCREEN[0]}x{X_SCREEN[1]}x24", "-nolisten", "tcp"],
                                    pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        with os.fdopen(read_end, "rb") as answer:
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([answer], [], [], max(0.0, deadline - time.monotonic()))
                if not ready:
                    break
                chunk = os.read(answer.fileno(), 16)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit() or proc.poll() is not None:
            proc.kill()
            proc.wait()
            return "no X server could start (Xvfb named no display within 20 s)"
        self.proc, self.name = proc, ":" + number.strip().decode()
        return None

    def stop(self):
        if self.proc is not None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
            self.proc = None

    def xdotool(self, *args):
        out = subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=self.name),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
        if out.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(map(str, args))}: {out.stderr.strip()}")
        return out.stdout
