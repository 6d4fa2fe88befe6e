#!/usr/bin/env python3
"""The search screen of the real program in a real X server, read from its pixels.

  search_window.py PROGRAM X11_PROBE [CHECK...]   runs the named checks only (default: all)

Indexes a small fixture folder through the real folder chooser, then checks what a user sees
and does there: the grid's column widths from a new grid's first frame, the ellipsis of a long
name, the keys that open a hit or its folder (Super is the Cmd key), the order of hits with
equal scores across runs of one query, the same last rows for a query with thousands of equally
scored hits, and that only a real change of the input focus selects the query text. What the program opens is recorded by a stand-in default application.
"""

import os
import shutil
import subprocess
import sys
import time

from desktop_session import Session, check, fail, wait_for

SELECTION = (0xbe, 0xd7, 0xf4)  # selected text in the search input
FOCUS_BORDER = "3b82f6"  # the search input's border while it has the focus
MATCHED = (220, 38, 38)  # the characters a query matched
LONG_NAME = "ZQ" + "H" * 80 + ".txt"
TIED = 12  # folders holding a file of the same name, so equally scored hits
# More hits of one score than the 50 kept: one file of the same name in each of these folders,
# among others, so that the search's threads each meet some of them.
MANY_TIED = 3000
TIED_AMONG = 20
RECORDER = """#!/bin/sh
printf '%s\\n' "$1" >> "$HOME/opened.txt"
"""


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

    def matched_rows(self, y0, y1):
        """The rows in [y0, y1) holding characters drawn in the matched colour."""
        return [y for y in range(y0, y1)
                if any(near(self.rgb(x, y), MATCHED) for x in range(self.width))]


def near(a, b, tolerance=24):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def runs(columns, gap=10):
    """Groups sorted columns into runs split where more than `gap` columns are empty."""
    groups = []
    for x in columns:
        if groups and x - groups[-1][1] <= gap:
            groups[-1][1] = x
        else:
            groups.append([x, x])
    return groups


class SearchSession(Session):
    def __init__(self, x11_probe):
        super().__init__(x11_probe)
        self.fixture = f"/tmp/korvane-window-{os.getpid()}"  # digits only: no stray matches

    def make_fixture(self):
        shutil.rmtree(self.fixture, ignore_errors=True)
        os.makedirs(os.path.join(self.fixture, "pick"))
        open(os.path.join(self.fixture, "pick", "target.txt"), "w").close()
        open(os.path.join(self.fixture, LONG_NAME), "w").close()
        for d in range(TIED):
            os.makedirs(os.path.join(self.fixture, f"d{d:02}"))
            open(os.path.join(self.fixture, f"d{d:02}", "same.txt"), "w").close()
        for d in range(MANY_TIED):
            folder = os.path.join(self.fixture, "many", f"{d:04}")
            os.makedirs(folder)
            for f in range(TIED_AMONG):
                open(os.path.join(folder, "tie.txt" if f == 7 else f"{f:02}.txt"), "w").close()
        # A stand-in default application for folders and text files.
        recorder = os.path.join(self.home, "record")
        with open(recorder, "w") as f:
            f.write(RECORDER)
        os.chmod(recorder, 0o755)
        applications = os.path.join(self.home, ".local", "share", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "korvane-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\n"
                    f"Exec={recorder} %f\nMimeType=inode/directory;text/plain;\n")
        os.makedirs(os.path.join(self.home, ".config"), exist_ok=True)
        with open(os.path.join(self.home, ".config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ninode/directory=korvane-recorder.desktop\n"
                    "text/plain=korvane-recorder.desktop\n")

    def close(self):
        super().close()
        shutil.rmtree(self.fixture, ignore_errors=True)

    def frame(self):
        result = subprocess.run([self.x11_probe, "ppm", self.window], env=self.env,
                                capture_output=True)
        if result.returncode != 0:
            fail("cannot read the window's pixels")
        return Frame(result.stdout)

    def count(self, colour):
        return int(self.probe("colour", self.window, colour) or 0)

    def query_selected(self):
        """Whether the search bar shows selected text: a block of the selection's colour, more
        than the few edge pixels of the input's blue border that come near it."""
        return self.frame().count(SELECTION, 0, self.header_top) > 100

    def opened(self):
        try:
            with open(os.path.join(self.home, "opened.txt")) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def choose_fixture(self):
        chooser = wait_for("the folder chooser",
                           lambda: self.windows("--onlyvisible", "--name",
                                                "^Choose folder to index$"))[0]
        self.xdotool("windowfocus", "--sync", chooser)
        self.xdotool("key", "--window", chooser, "ctrl+l")
        self.xdotool("type", "--window", chooser, self.fixture)
        # The location's completion list may take the first Enter.
        deadline = time.monotonic() + 20
        while self.mapped(chooser):
            if time.monotonic() > deadline:
                fail("the chooser did not take the fixture folder")
            self.xdotool("key", "--window", chooser, "Return")
            time.sleep(0.3)
        wait_for("the search screen", lambda: self.count(FOCUS_BORDER) > 100)
        self.xdotool("windowfocus", "--sync", self.window)

    def matched(self):
        return self.count("dc2626")

    def search(self, query):
        """Types `query` in place of the input's text; returns once its rows are drawn."""
        self.xdotool("key", "ctrl+a", "BackSpace")
        wait_for("an empty grid", lambda: self.matched() == 0)
        self.xdotool("type", "--delay", "20", query)
        self.wait_for_rows()

    def wait_for_rows(self):
        seen = []

        def settled():
            seen.append(self.matched())
            return len(seen) >= 4 and seen[-1] > 0 and len(set(seen[-4:])) == 1

        wait_for("the rows", settled)

    def press(self, keys, expect):
        before = len(self.opened())
        self.xdotool("key", keys)
        wait_for(f"{keys} to open something", lambda: len(self.opened()) > before, timeout=10)
        time.sleep(0.3)  # a second, wrong open would follow at once
        got = self.opened()[before:]
        check(got == [expect], f"{keys} opened {got}, not {expect}")

    def never(self, what, condition, seconds=1.5):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                fail(what)
            time.sleep(0.05)


def grid_columns_at_their_shares(s):
    """Every frame of a new grid has the Path column start a third of the way across."""
    frames = 0
    for query in ("same", "target", "zq", "same", "target", "zq"):
        s.xdotool("key", "ctrl+a", "BackSpace")
        wait_for("an empty grid", lambda: s.matched() == 0)
        s.xdotool("type", "--delay", "20", query)
        deadline = time.monotonic() + 20
        drawn = 0
        while drawn < 3:
            if time.monotonic() > deadline:
                fail(f"no rows for {query!r}")
            frame = s.frame()
            frames += 1
            band = (s.header_top + 8, s.header_top + 32)  # the header's labels
            header = runs(frame.ink_columns(0, frame.width, *band, frame.background(*band)))
            if len(header) >= 2:
                path_label = header[1][0]
                check(path_label > frame.width // 3 - 20,
                      f"a frame of the grid for {query!r} has its Path header at x={path_label}")
            if s.matched() > 0:
                drawn += 1
    print(f"column widths right in all {frames} frames", flush=True)


def long_names_end_in_ellipsis(s):
    """A cut name ends in "…" like a cut path: its last glyphs have no ink in their upper part."""
    s.search("zq")
    frame = s.frame()
    rows = frame.matched_rows(s.header_top + 40, s.header_top + 80)
    top, bottom = rows[0], rows[-1]
    upper = top + max(2, (bottom - top) * 2 // 5)
    background = frame.background(top, bottom + 1)
    text = runs(frame.ink_columns(0, frame.width, top, bottom + 1, background))
    # The name (after its icon), then the path.
    check(len(text) >= 2, f"the row has {len(text)} pieces of text, not a name and a path")
    for what, (start, end) in (("name", text[-2]), ("path", text[-1])):
        tail = frame.ink_columns(end - 5, end + 1, top, upper, background, darker=100)
        check(not tail, f"the cut {what} ends in glyphs (columns {tail}), not in an ellipsis")


def keys_open_the_hit_or_its_folder(s):
    s.search("target")
    target = os.path.join(s.fixture, "pick", "target.txt")
    folder = os.path.join(s.fixture, "pick")
    s.press("super+Return", folder)  # Super is the platform's Cmd
    s.press("ctrl+Return", folder)
    s.press("Return", target)


def equal_scores_keep_one_order(s):
    orders = []
    for _ in range(4):
        s.search("same")
        before = len(s.opened())
        s.xdotool("key", "Return", *["Down", "Return"] * 4)
        wait_for("five opens", lambda: len(s.opened()) >= before + 5, timeout=15)
        orders.append(s.opened()[before:before + 5])
    check(all(order == orders[0] for order in orders), f"tied hits reordered: {orders}")
    check(all(path.endswith("/same.txt") for path in orders[0]), f"unexpected hits {orders[0]}")


def many_equal_scores_keep_the_same_rows(s):
    """With far more tied hits than rows, every run of the query ends in the same rows."""
    lasts = []
    for _ in range(5):
        s.search("tie")
        before = len(s.opened())
        s.xdotool("key", *["Down"] * 47, "Return", "Down", "Return", "Down", "Return")
        wait_for("three opens", lambda: len(s.opened()) >= before + 3, timeout=15)
        lasts.append(s.opened()[before:before + 3])
    check(all(rows == lasts[0] for rows in lasts), f"the rows 48 to 50 changed: {lasts}")
    check(all(path.endswith("/tie.txt") for path in lasts[0]), f"unexpected hits {lasts[0]}")


def only_real_focus_changes_select(s):
    s.search("same")  # the caret ends after the text; nothing is selected
    check(not s.query_selected(), "the query text is selected after typing")
    s.xdotool("key", "ctrl+shift+space")  # the hotkey, with the window focused
    s.never("the hotkey selected the query text of the focused window", s.query_selected)
    check(s.mapped(s.window), "the hotkey hid the window")
    # Another program's global shortcut: the X server grabs the keyboard for its press.
    other = subprocess.Popen([s.x11_probe, "grab", "F8"], env=s.env, stdout=subprocess.PIPE,
                             text=True)
    try:
        check(other.stdout.readline().strip() == "ready", "the other program's grab failed")
        s.xdotool("key", "F8")
        check(other.stdout.readline().strip() == "pressed", "the other shortcut was not pressed")
    finally:
        other.kill()
        other.wait()
    s.never("another program's shortcut selected the query text", s.query_selected)
    # A real change: hidden, then shown by the hotkey, the window selects the text.
    s.probe("close", s.window)
    wait_for("the window to hide", lambda: not s.mapped(s.window))
    s.xdotool("key", "ctrl+shift+space")
    wait_for("the window to come back", lambda: s.mapped(s.window))
    wait_for("the query text to be selected", s.query_selected)


CHECKS = (grid_columns_at_their_shares, long_names_end_in_ellipsis,
          keys_open_the_hit_or_its_folder, equal_scores_keep_one_order,
          many_equal_scores_keep_the_same_rows, only_real_focus_changes_select)


def run(program, x11_probe, names):
    s = SearchSession(x11_probe)
    try:
        s.make_fixture()
        s.start(program)
        s.expect_line("Hello, world!")
        s.window = wait_for("the window", s.main_window)
        s.choose_fixture()
        s.search("zq")
        # The grid's 40 px header lies just above its first row, whose text starts about
        # 15 px below the row's top.
        s.header_top = s.frame().matched_rows(0, 300)[0] - 15 - 40
        for check_one in CHECKS:
            if names and check_one.__name__ not in names:
                continue
            check_one(s)
            print(f"{check_one.__name__}: ok", flush=True)
        print("ok", flush=True)
    except SystemExit:
        s.dump()
        raise
    finally:
        s.close()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:])
