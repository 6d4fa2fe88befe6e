#!/usr/bin/env python3
"""Runs the desktop program in a real X server (Xvfb) with trayer as the tray host.

  desktop_session.py probe PROGRAM X11_PROBE   PROGRAM embeds the test page, which drives the
                                               bridge and saves what it saw in the settings
                                               store, then reloads itself with a shortcut held
                                               and a call waiting
  desktop_session.py page PROGRAM X11_PROBE    PROGRAM is the real program with the real page
  desktop_session.py probe PROGRAM X11_PROBE SETTINGS
                                               the probe, started over a settings file that
                                               cannot be read: SETTINGS is "deep" (JSON nested
                                               100,000 levels) or "fifo" (a FIFO at the path)

Both start the program with a fresh HOME, check "Hello, world!" and the window (the page mode
cancels the folder chooser and sees the loading screen offer it again), close the
window while the page listens (it hides), bring it back with a left click on the tray icon
and end the process with the tray menu's "Quit" (exit code 0), which must have written no file
in HOME but the settings file. Every wait polls for its condition with a deadline; nothing
sleeps for a fixed time to let things happen.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TITLE = "Korvane Search Demo"
BLUE = "1976d2"
SETTINGS = (".config", "com.korvane.desktop.demo", "korvane-demo-settings.json")


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def wait_for(what, condition, timeout=45.0):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    def __init__(self, x11_probe):
        self.x11_probe = x11_probe
        self.home = tempfile.mkdtemp(prefix="korvane-home-")
        self.processes = []
        self.program = None

    def put_settings(self, kind):
        path = os.path.join(self.home, *SETTINGS)
        os.makedirs(os.path.dirname(path))
        if kind == "deep":
            with open(path, "w") as f:
                f.write('{"mainHotkey":' + "[" * 100000 + "]" * 100000 + "}")
        else:
            os.mkfifo(path)

    def start(self, program):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=[write_fd],
                                stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.processes.append(xvfb)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": ":" + number,
            "GSETTINGS_BACKEND": "memory",  # no session bus for dconf here
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        # The tray sits at the bottom right, clear of the window at the top left.
        tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                                 "pixel", "--width", "64", "--heighttype", "pixel", "--height",
                                 "32", "--SetDockType", "false"], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(tray)
        wait_for("trayer", lambda: self.windows("--class", "trayer"))
        self.stdout_path = os.path.join(self.home, "stdout.txt")
        self.stderr_path = os.path.join(self.home, "stderr.txt")
        self.started = time.monotonic()
        self.program = subprocess.Popen([program], env=self.env, cwd=self.home,
                                        stdout=open(self.stdout_path, "w"),
                                        stderr=open(self.stderr_path, "w"))

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        for process in reversed(self.processes):
            process.terminate()
            process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def output(self):
        with open(self.stdout_path) as out:
            return out.read()

    def dump(self):
        print("--- program stdout ---\n" + self.output(), flush=True)
        with open(self.stderr_path) as err:
            print("--- program stderr ---\n" + err.read(), flush=True)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout if result.returncode == 0 else ""

    def windows(self, *args):
        return self.xdotool("search", *args).split()

    def geometry(self, window):
        text = self.xdotool("getwindowgeometry", "--shell", window)
        return {k: int(v) for k, v in re.findall(r"(\w+)=(-?\d+)", text)}

    def probe(self, *args):
        result = subprocess.run([self.x11_probe, *args], env=self.env, capture_output=True,
                                text=True)
        return result.stdout.strip()

    def capture(self, window):
        """The window's pixels as they are now."""
        result = subprocess.run([self.x11_probe, "ppm", window], env=self.env,
                                capture_output=True)
        if result.returncode != 0:
            fail("cannot read the window's pixels")
        return Frame(result.stdout)

    def mapped(self, window):
        return self.probe("mapped", window) == "yes"

    def main_window(self):
        for window in self.windows("--onlyvisible", "--name", "^" + TITLE + "$"):
            g = self.geometry(window)
            if (g.get("WIDTH"), g.get("HEIGHT")) == (800, 600):
                return window
        return None

    def tray_icon(self):
        for window in self.windows("--onlyvisible", "--name", "^" + TITLE + "$"):
            g = self.geometry(window)
            if g.get("WIDTH", 0) < 100 and g.get("Y", 0) >= 700:
                return g
        return None

    def click_tray(self, button):
        icon = wait_for("the tray icon", self.tray_icon)
        self.xdotool("mousemove", "--sync", str(icon["X"] + icon["WIDTH"] // 2),
                     str(icon["Y"] + icon["HEIGHT"] // 2))
        self.xdotool("click", str(button))

    def expect_line(self, line):
        wait_for(repr(line), lambda: line + "\n" in self.output(), timeout=20)

    def written(self):
        """The files the program wrote under HOME (and so under its XDG folders), besides its
        standard output and error."""
        found = []
        for folder, _, files in os.walk(self.home):
            found += [os.path.relpath(os.path.join(folder, name), self.home) for name in files]
        return sorted(set(found) - {"stdout.txt", "stderr.txt"})

    def settings(self):
        path = os.path.join(self.home, *SETTINGS)
        if not os.path.isfile(path):  # a FIFO would block the reader
            return None
        try:
            with open(path) as f:
                return json.load(f)
        except (OSError, ValueError, RecursionError):  # RecursionError: the deep file
            return None


class Frame:
    """One capture of a window: rows of RGB bytes."""

    def __init__(self, data):
        magic, size, depth, self.pixels = data.split(b"\n", 3)
        if magic != b"P6" or depth != b"255":
            fail("x11_probe wrote no PPM")
        self.width, self.height = map(int, size.split())

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def background(self, y0, y1):
        """The brightness (sum of channels) most common in the rows [y0, y1)."""
        samples = [sum(self.rgb(x, y)) for y in range(y0, y1) for x in range(0, self.width, 7)]
        return max(set(samples), key=samples.count)

    def ink_columns(self, x0, x1, y0, y1, background, darker=150):
        """The columns in [x0, x1) holding a pixel well darker than `background`."""
        return [x for x in range(x0, x1)
                if any(sum(self.rgb(x, y)) < background - darker for y in range(y0, y1))]

    def count(self, colour, y0, y1):
        return sum(near(self.rgb(x, y), colour, 8) for y in range(y0, y1)
                   for x in range(self.width))


def is_blue(rgb):
    """A shade of the component kit's primary blue (25, 118, 210)."""
    r, _, b = rgb
    return b > 150 and b - r > 100


def near(a, b, tolerance=24):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def folder_button(frame):
    """The centre of the loading screen's button, a block filled with the component kit's
    primary blue, in window coordinates; None while there is none."""
    # Any shade of it: the button may be hovered or show its focus ripple.
    blue = [(x, y) for y in range(0, frame.height, 2) for x in range(0, frame.width, 2)
            if is_blue(frame.rgb(x, y))]
    if len(blue) < 500:
        return None
    xs, ys = [x for x, _ in blue], [y for _, y in blue]
    area = (max(xs) - min(xs) + 2) * (max(ys) - min(ys) + 2) // 4
    if len(blue) < area * 3 // 4:  # the spinner's arc, not a filled block
        return None
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def check(condition, message):
    if not condition:
        fail(message)


EXPECTED_VIOLATIONS = ["connect-src", "frame-src", "script-src-elem"]
POLICY_PARTS = ("default-src 'self'", "script-src 'self'", "connect-src 'self'",
                "frame-src 'none'", "object-src 'none'", "form-action 'none'", "base-uri 'none'")


def check_probe_report(session):
    settings = wait_for("the page's report in the settings file",
                        lambda: (session.settings() or {}).get("probe"))
    expected = {
        "globals": ["__KORVANE__"],
        "label": "main",
        "listen": {"ok": None},
        "invoke": {"error": "command open_db not found"},
        "documentDir": {"ok": session.home},
        "dirname": {"ok": "/a/b"},
        "storeDefault": {"ok": "CmdOrCtrl+Shift+Space"},
        "storeOther": {"error": 'Store "other.json" not found'},
        "badShortcut": {"error": 'invalid accelerator: unknown key "Nope"'},
        "shortcut": {"ok": None},
        "shortcutAgain": {"error": 'shortcut unavailable: "ctrl+alt+f7" is registered already'},
        "unregister": {"ok": None},
        "unregisterUnknown": {"ok": None},
        "frozen": True,
        "frameNavigation": "about:blank",
    }
    for key, value in expected.items():
        check(settings.get(key) == value, f"page report {key}: {settings.get(key)!r} != {value!r}")
    # A message the shell cannot read (a lone surrogate) is still answered.
    unreadable = settings.get("unreadable")
    check(isinstance(unreadable, dict) and
          unreadable.get("error", "").startswith("the bridge message cannot be read: "),
          f"page report unreadable: {unreadable!r}")
    # Nested frames have the message handler but not the bridge: their own
    # messages are refused, and nothing they asked for is stored.
    refused = '[false,"the bridge serves the app\'s top frame only"]'
    for frame in ("sandboxedFrame", "sameOriginFrame"):
        seen = settings.get(frame)
        print(f"{frame}: {seen!r}", flush=True)
        check(seen == "no report" or seen == {"bridge": "undefined", "handler": True,
                                              "reply": refused},
              f"page report {frame}: {seen!r}")
    check(settings.get("unsigned") == refused, f"page report unsigned: {settings.get('unsigned')!r}")
    stored = session.settings()
    for key in ("unreadable", "fromSandboxedFrame", "fromSameOriginFrame", "unsigned"):
        check(key not in stored, f"the settings hold {key!r}, stored past the bridge's checks")

    # Every app-scheme response carries the one policy, and the page is held to it.
    policies = settings.get("policies") or {}
    check(len(policies) == 6 and len(set(policies.values())) == 1, f"policies: {policies!r}")
    policy = next(iter(policies.values())) or ""
    check(all(part in policy for part in POLICY_PARTS), f"policy: {policy!r}")
    check(settings.get("blocked") == {"outside": "refused", "inline": "refused"},
          f"blocked: {settings.get('blocked')!r}")
    check(settings.get("violations") == EXPECTED_VIOLATIONS,
          f"violations: {settings.get('violations')!r}")

    # The hostile messages were dropped and the program went on to save the report.
    check("deep" not in settings, "a message nested 100,000 deep was stored")
    check(session.settings().get("mainHotkey") == "CmdOrCtrl+Shift+Space",
          "the saved file lacks the default hotkey")


def check_no_menu(session, window, x, y, what, seen=None):
    """Right-clicks the window at (x, y): no menu may show. `seen` tells when the page has
    seen the click, where it can."""
    popups = int(session.probe("popups", "0") or 0)
    g = session.geometry(window)
    session.xdotool("mousemove", "--sync", str(g["X"] + x), str(g["Y"] + y))
    session.xdotool("click", "3")
    if seen:
        wait_for("the page to see the right click", seen)
    deadline = time.monotonic() + 1.5  # a menu shows within the same turn or never
    while time.monotonic() < deadline:
        check(int(session.probe("popups", "0") or 0) <= popups, f"{what} showed a context menu")
        time.sleep(0.05)


def check_no_link_menu(session, window):
    """Right-clicks the probe's full-page link: no menu may show."""
    check_no_menu(session, window, 400, 300, "a link",
                  lambda: (session.settings() or {}).get("contextMenu"))


def check_shortcut_after_reload(session):
    """The probe reloads itself with a shortcut registered; loaded again it registers the same
    one, which must be taken and reach the new page."""
    registered = wait_for("the reloaded page's report",
                          lambda: (session.settings() or {}).get("afterReload"))
    check(registered == {"ok": None}, f"the reloaded page's shortcut: {registered!r}")
    session.xdotool("key", "ctrl+shift+F8")
    wait_for("the shortcut to reach the reloaded page",
             lambda: (session.settings() or {}).get("pressedAfterReload"), timeout=10)


def check_calls_after_reload(session):
    """The page before the reload left its folder chooser open, its call waiting under ids the
    reloaded page uses again: each of the new page's calls got its own answer. Closing the
    chooser then answers a page that is gone, and the window goes on."""
    calls = (session.settings() or {}).get("callsAfterReload")
    check(calls == "each answered", f"the reloaded page's calls: {calls!r}")
    chooser = wait_for("the earlier page's folder chooser",
                       lambda: session.windows("--onlyvisible", "--name", "^Left waiting$"))[0]
    session.xdotool("windowfocus", "--sync", chooser)
    session.xdotool("key", "--window", chooser, "Escape")
    wait_for("the chooser to close", lambda: not session.mapped(chooser))


def run(mode, program, x11_probe, settings=None):
    session = Session(x11_probe)
    try:
        if settings:
            session.put_settings(settings)
        session.start(program)
        session.expect_line("Hello, world!")
        window = wait_for("the window " + TITLE, session.main_window)
        shown = time.monotonic() - session.started
        print(f"window shown {shown * 1000:.0f} ms after start", flush=True)

        if mode == "probe":
            if settings:
                why = {"deep": "Failed to deserialize store. JSON nested deeper than 128 levels",
                       "fifo": "not a regular file"}[settings]
                wait_for("the store's warning",
                         lambda: 'Failed to load store "korvane-demo-settings.json" from disk: '
                         + why in session.output())
            check_probe_report(session)
            print(f"page report saved {(time.monotonic() - session.started) * 1000:.0f} ms "
                  "after start", flush=True)
            check_shortcut_after_reload(session)
            check_calls_after_reload(session)
            check_no_link_menu(session, window)
            # The test page paints the whole window in its blue.
            wait_for("the page to be painted",
                     lambda: int(session.probe("colour", window, BLUE) or 0) > 800 * 600 * 9 // 10)
        else:
            chooser = wait_for("the page's folder chooser",
                               lambda: session.windows("--onlyvisible", "--name",
                                                       "^Choose folder to index$"))[0]
            print(f"folder chooser shown {(time.monotonic() - session.started) * 1000:.0f} ms "
                  "after start", flush=True)
            session.xdotool("windowfocus", "--sync", chooser)
            session.xdotool("key", "--window", chooser, "Escape")
            wait_for("the chooser to close", lambda: not session.mapped(chooser))
            # The loading screen offers the chooser again with a button filled with the page's
            # primary blue, where the spinner was only a thin arc of it.
            wait_for("the page's button to choose a folder",
                     lambda: folder_button(session.capture(window)))
            # The loading screen, away from its middle: the view's own menu would offer to
            # go back, forward or reload.
            check_no_menu(session, window, 60, 60, "the loading screen")

        session.probe("close", window)
        wait_for("the window to hide", lambda: not session.mapped(window))
        check(session.program.poll() is None, "closing the window ended the program")

        session.click_tray(1)
        session.expect_line("system tray received a left click")
        wait_for("the window to come back", lambda: session.mapped(window))

        before_quit = session.settings()
        session.click_tray(3)
        session.expect_line("system tray received a right click")
        deadline = time.monotonic() + 20
        while session.program.poll() is None and time.monotonic() < deadline:
            session.xdotool("key", "Down", "Return")  # the menu's one item, "Quit"
            try:
                session.program.wait(timeout=0.5)
            except subprocess.TimeoutExpired:
                pass
        check(session.program.poll() == 0, f"Quit ended with {session.program.poll()}")
        check(session.settings() == before_quit, "Quit wrote the settings file")
        # The web view keeps its cache and website data in memory.
        written = session.written()
        check(set(written) <= {os.path.join(*SETTINGS)}, f"the program wrote {written}")
        print("ok", flush=True)
    except SystemExit:
        session.dump()
        raise
    finally:
        session.close()


if __name__ == "__main__":
    if (len(sys.argv) not in (4, 5) or sys.argv[1] not in ("probe", "page")
            or (len(sys.argv) == 5 and (sys.argv[1] != "probe" or sys.argv[4] not in ("deep", "fifo")))):
        print(__doc__)
        sys.exit(2)
    run(sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), *sys.argv[4:])
