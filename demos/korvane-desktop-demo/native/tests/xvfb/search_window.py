#!/usr/bin/env python3
"""The search screen of the real program in a real X server, read from its pixels.

  search_window.py PROGRAM X11_PROBE [CHECK...]   runs the named checks only (default: all)

Cancels the real folder chooser, opens it again with the loading screen's button and indexes a
small fixture folder through it, then checks what a user sees and does there: the grid's column
widths from a new grid's first frame, the ellipsis of a long name, the keys that open a hit or
its folder (Super is the Cmd key), also where a name is not valid UTF-8, the context menus, the
order of hits with equal scores across runs of one query, the same last rows for a query with
thousands of equally scored hits, that only a real change of the input focus selects the query
text, that hotkey texts the settings dialog cannot use leave the hotkey in use working, that a
long query stops short of the field's clear button and that a shrunk window shows no horizontal
scroll bar. What the program opens is recorded by a stand-in default application.
"""

import os
import shutil
import subprocess
import sys
import time

from desktop_session import (SETTINGS, Session, check, check_no_menu, fail, folder_button,
                             near, wait_for)

SELECTION = (0xbe, 0xd7, 0xf4)  # selected text in the search input
FOCUS_BORDER = "3b82f6"  # the search input's border while it has the focus
BACKDROP = "808080"  # the white page under a modal dialog's backdrop
ERROR_RED = "d32f2f"  # the component kit's error colour
# Selected text behind a modal dialog: the selection's colour under the backdrop's half black.
SELECTED_DIMMED = "5f6b7a"
MESSAGE = "323232"  # the background of the component kit's short messages
MATCHED = (220, 38, 38)  # the characters a query matched
LONG_NAME = "ZQ" + "H" * 80 + ".txt"
# Names that are not valid UTF-8: shown with U+FFFD, opened by their bytes.
BAD_FILE = b"bad\xff\xfeutf8.txt"
BAD_FOLDER = b"odd\xffdir"
TIED = 12  # folders holding a file of the same name, so equally scored hits
# More hits of one score than the 50 kept: one file of the same name in each of these folders,
# among others, so that the search's threads each meet some of them.
MANY_TIED = 3000
TIED_AMONG = 20
RECORDER = """#!/bin/sh
printf '%s\\n' "$1" >> "$HOME/opened.txt"
"""


def matched_rows(frame, y0, y1):
    """The rows in [y0, y1) holding characters drawn in the matched colour."""
    return [y for y in range(y0, y1)
            if any(near(frame.rgb(x, y), MATCHED) for x in range(frame.width))]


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
        for folder, name in (("alpha", "alpha-report.txt"), ("beta", "beta-notes.txt")):
            os.makedirs(os.path.join(self.fixture, folder))
            open(os.path.join(self.fixture, folder, name), "w").close()
        open(os.path.join(self.fixture, "gone-soon.txt"), "w").close()
        for d in range(TIED):
            os.makedirs(os.path.join(self.fixture, f"d{d:02}"))
            open(os.path.join(self.fixture, f"d{d:02}", "same.txt"), "w").close()
        fixture = os.fsencode(self.fixture)
        open(os.path.join(fixture, BAD_FILE), "w").close()
        os.makedirs(os.path.join(fixture, BAD_FOLDER))
        open(os.path.join(fixture, BAD_FOLDER, b"inner.txt"), "w").close()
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
        return self.capture(self.window)

    def count(self, colour):
        return int(self.probe("colour", self.window, colour) or 0)

    def query_selected(self):
        """Whether the search bar shows selected text: a block of the selection's colour, more
        than the few edge pixels of the input's blue border that come near it."""
        return self.frame().count(SELECTION, 0, self.header_top) > 100

    def opened(self):
        try:
            # Paths as bytes, the undecodable ones as Python's os functions give them.
            with open(os.path.join(self.home, "opened.txt"), errors="surrogateescape") as f:
                return f.read().splitlines()
        except OSError:
            return []

    def open_settings(self):
        """Opens the settings dialog with a click on the gear button."""
        g = self.geometry(self.window)
        self.xdotool("mousemove", "--sync", str(g["X"] + 768), str(g["Y"] + 35))
        self.xdotool("click", "1")
        wait_for("the settings dialog", lambda: self.count(BACKDROP) > 100000)

    def message_spot(self):
        """A point inside the window's short message, in window coordinates."""
        frame = self.frame()
        spots = [(x, y) for y in range(0, frame.height, 3) for x in range(0, frame.width, 3)
                 if near(frame.rgb(x, y), (0x32, 0x32, 0x32), 4)]
        check(spots, "no message to click")
        xs, ys = [x for x, _ in spots], [y for _, y in spots]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def choose_folder_button(self):
        return folder_button(self.frame())

    def cancel_then_choose_again(self):
        """Cancels the first folder chooser; the loading screen then offers a button that opens
        the chooser again, which it clicks."""
        chooser = wait_for("the folder chooser",
                           lambda: self.windows("--onlyvisible", "--name",
                                                "^Choose folder to index$"))[0]
        self.xdotool("windowfocus", "--sync", chooser)
        self.xdotool("key", "--window", chooser, "Escape")
        wait_for("the chooser to close", lambda: not self.mapped(chooser))
        x, y = wait_for("the button to choose a folder", self.choose_folder_button)
        g = self.geometry(self.window)
        self.xdotool("mousemove", "--sync", str(g["X"] + x), str(g["Y"] + y))
        self.xdotool("click", "1")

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

    def steady(self, what, measure, ready=bool):
        """The value of `measure` once four readings in a row agree and it is `ready`."""
        seen = []

        def settled():
            seen.append(measure())
            return len(seen) >= 4 and ready(seen[-1]) and all(v == seen[-1] for v in seen[-4:])

        wait_for(what, settled)
        return seen[-1]

    def wait_for_rows(self):
        self.steady("the rows", self.matched, lambda count: count > 0)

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
    rows = matched_rows(frame, s.header_top + 40, s.header_top + 80)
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


def names_not_utf8_open(s):
    """A hit shown with U+FFFD opens the file of those bytes; so does its folder."""
    s.search("badutf8")
    s.press("Return", os.fsdecode(os.path.join(os.fsencode(s.fixture), BAD_FILE)))
    s.search("inner")
    folder = os.path.join(os.fsencode(s.fixture), BAD_FOLDER)
    s.press("Return", os.fsdecode(os.path.join(folder, b"inner.txt")))
    s.press("ctrl+Return", os.fsdecode(folder))


def context_menus_offer_editing_only(s):
    """No menu outside a text field; in the search input one whose last item is Select All.
    (Which items it holds is tested below the window.)"""
    s.search("same")
    width = s.geometry(s.window)["WIDTH"]
    height = s.geometry(s.window)["HEIGHT"]
    check_no_menu(s, s.window, width // 2, s.header_top + 60, "a row")
    check_no_menu(s, s.window, width // 3, s.header_top + 20, "the grid's header")
    check_no_menu(s, s.window, 40, height - 14, "the footer")
    # In the input, right of its text: the caret moves there and nothing is selected.
    popups = int(s.probe("popups", "0") or 0)
    g = s.geometry(s.window)
    s.xdotool("mousemove", "--sync", str(g["X"] + width // 2), str(g["Y"] + s.header_top // 2))
    s.xdotool("click", "3")
    wait_for("the input's context menu", lambda: int(s.probe("popups", "0") or 0) > popups,
             timeout=10)
    check(not s.query_selected(), "the right click selected the query text")
    s.xdotool("key", "Up", "Return")  # the menu's last item
    wait_for("Select All to select the query text", s.query_selected, timeout=10)
    wait_for("the menu to close", lambda: int(s.probe("popups", "0") or 0) <= popups)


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


def settings_keep_a_working_hotkey(s):
    """A hotkey text the shell or the store refuses (Enter among them) leaves the one in use
    working and the file as it was; Enter in the dialog's field opens nothing; closed, the
    search input types, and Enter opens its hit."""
    path = os.path.join(s.home, *SETTINGS)

    def refused():  # the field's outline, label and message in the error colour
        return s.count(ERROR_RED) > 100

    g = s.geometry(s.window)
    s.xdotool("mousemove", "--sync", str(g["X"] + 768), str(g["Y"] + 35))  # the gear button
    s.xdotool("click", "1")
    wait_for("the settings dialog", lambda: s.count(BACKDROP) > 100000)
    s.xdotool("key", "shift+Tab", "shift+Tab")  # from "Close" past "Update" to the field

    def update(text):
        s.xdotool("key", "ctrl+a")
        s.xdotool("type", "--delay", "20", text)
        wait_for("the last outcome to clear", lambda: not refused())
        s.xdotool("key", "Return")  # "Update"; the focus stays in the field

    update("Ctrl+Alt+J")
    wait_for("the new hotkey in the file",
             lambda: (s.settings() or {}).get("mainHotkey") == "Ctrl+Alt+J")
    saved = os.stat(path).st_ino
    update("Foo+Bar")
    wait_for("the refusal", refused)
    check(s.settings() == {"mainHotkey": "Ctrl+Alt+J"} and os.stat(path).st_ino == saved,
          "a refused text reached the file")
    # A key that typing needs is refused like a key that types text.
    update("Enter")
    wait_for("the refusal of Enter", refused)
    check(s.settings() == {"mainHotkey": "Ctrl+Alt+J"} and os.stat(path).st_ino == saved,
          "a refused Enter reached the file")
    before = len(s.opened())
    s.xdotool("key", "Return")
    s.never("Enter in the Hotkey field opened a hit", lambda: len(s.opened()) > before)
    # Back to the text in use, which is saved again.
    update("Ctrl+Alt+J")
    wait_for("the text in use saved again", lambda: os.stat(path).st_ino != saved)
    check(not refused(), "going back to the text in use was refused")
    # A combination another program holds.
    other = subprocess.Popen([s.x11_probe, "grab", "F8"], env=s.env, stdout=subprocess.PIPE,
                             text=True)
    try:
        check(other.stdout.readline().strip() == "ready", "the other program's grab failed")
        update("F8")
        wait_for("the refusal of a held key", refused)
    finally:
        other.kill()
        other.wait()
    # A folder where the file should be: the text cannot be saved, so it is not in use.
    os.remove(path)
    os.mkdir(path)
    update("Ctrl+Alt+L")
    wait_for("the refusal of a text that cannot be saved", refused)
    check(os.path.isdir(path) and os.listdir(path) == [], "the save wrote into the folder")

    s.xdotool("key", "Tab", "Tab", "space")  # "Close"
    wait_for("the dialog to close", lambda: s.count(BACKDROP) < 1000)
    s.xdotool("key", "ctrl+a", "BackSpace")  # in the search input, which has the focus
    wait_for("an empty grid", lambda: s.matched() == 0)
    s.xdotool("type", "--delay", "20", "target")
    s.wait_for_rows()
    s.press("Return", os.path.join(s.fixture, "pick", "target.txt"))

    s.probe("close", s.window)
    wait_for("the window to hide", lambda: not s.mapped(s.window))
    for keys in ("ctrl+alt+l", "ctrl+shift+space", "F8"):
        s.xdotool("key", keys)
        s.never(f"{keys}, never in use, showed the window", lambda: s.mapped(s.window), 1.0)
    s.xdotool("key", "ctrl+alt+j")
    wait_for("the hotkey in use to bring the window back", lambda: s.mapped(s.window))


class SmallSession(SearchSession):
    """A session over one file, for checks that start the program afresh."""

    def make_fixture(self):
        os.makedirs(os.path.join(self.fixture, "pick"))
        open(os.path.join(self.fixture, "pick", "target.txt"), "w").close()


def refused_stored_hotkey_said_in_the_dialog(s):
    """A stored hotkey that cannot be registered at start-up: the settings dialog says so,
    in the error colour, as soon as it opens."""
    fresh = SmallSession(s.x11_probe)
    fresh.fixture += "-small"
    try:
        fresh.make_fixture()
        path = os.path.join(fresh.home, *SETTINGS)
        os.makedirs(os.path.dirname(path))
        with open(path, "w") as f:
            f.write('{"mainHotkey":"Foo+Bar"}')
        fresh.start(s.program.args[0])
        fresh.expect_line("Hello, world!")
        fresh.window = wait_for("the window", fresh.main_window)
        fresh.cancel_then_choose_again()
        fresh.choose_fixture()
        fresh.open_settings()
        wait_for("the start-up's refusal in the dialog", lambda: fresh.count(ERROR_RED) > 100,
                 timeout=5)
    except SystemExit:
        fresh.dump()
        raise
    finally:
        fresh.close()


def enter_acts_on_the_typed_query(s):
    """Enter and Ctrl+Enter right after typing act on the text typed, not on the hits of the
    text before it, which are still shown; a text that finds nothing opens nothing."""
    alpha = os.path.join(s.fixture, "alpha", "alpha-report.txt")
    beta = os.path.join(s.fixture, "beta", "beta-notes.txt")
    for keys, expect in (("Return", beta), ("ctrl+Return", os.path.dirname(beta)),
                         ("Return", alpha)):
        s.search("alpha-report" if expect != alpha else "beta-notes")
        typed = "beta-notes" if expect != alpha else "alpha-report"
        before = len(s.opened())
        s.xdotool("key", "ctrl+a")
        s.xdotool("type", "--delay", "20", typed)
        s.xdotool("key", keys)  # within milliseconds of the last letter
        wait_for(f"{keys} to open something", lambda: len(s.opened()) > before, timeout=10)
        time.sleep(0.3)  # a second, wrong open would follow at once
        got = s.opened()[before:]
        check(got == [expect], f"{keys} right after typing {typed!r} opened {got}, not {expect}")
    before = len(s.opened())
    s.xdotool("key", "ctrl+a")
    s.xdotool("type", "--delay", "20", "qqzzqqzz")
    s.xdotool("key", "Return")
    s.never("Enter on a text that finds nothing opened something",
            lambda: len(s.opened()) > before)


def failed_open_says_why(s):
    """Opening a hit whose file is gone says so in the window, opens nothing, leaves typing in
    the search input, and the message goes by itself, or at once with a click."""
    gone = os.path.join(s.fixture, "gone-soon.txt")
    s.search("gone-soon")
    os.remove(gone)
    try:
        for dismiss in ("click", "wait"):
            before = len(s.opened())
            s.xdotool("key", "Return")
            wait_for("the message", lambda: s.count(MESSAGE) > 2000, timeout=10)
            check(len(s.opened()) == before, f"a gone file opened {s.opened()[before:]}")
            if dismiss == "click":
                x, y = s.message_spot()
                g = s.geometry(s.window)
                s.xdotool("mousemove", "--sync", str(g["X"] + x), str(g["Y"] + y), "click", "1")
                wait_for("the message to go with a click", lambda: s.count(MESSAGE) < 100,
                         timeout=3)
            else:
                wait_for("the message to go by itself", lambda: s.count(MESSAGE) < 100, timeout=15)
            # Typing goes on in the search input.
            s.search("target")
            s.press("Return", os.path.join(s.fixture, "pick", "target.txt"))
            s.search("gone-soon")
    finally:
        open(gone, "w").close()


def clicked_rows_leave_typing_in_the_search_input(s):
    """After a left or right click on a row, keys go on to the search input: Ctrl+A selects its
    text, what is typed replaces it, and Enter opens a hit of the new text."""
    width = s.geometry(s.window)["WIDTH"]
    for button in ("1", "3"):
        s.search("same")
        g = s.geometry(s.window)
        s.xdotool("mousemove", "--sync", str(g["X"] + width // 2), str(g["Y"] + s.header_top + 100),
                  "click", button)
        s.xdotool("key", "ctrl+a")
        wait_for(f"Ctrl+A after a click ({button}) to select the query text", s.query_selected,
                 timeout=5)
        s.xdotool("type", "--delay", "20", "target")
        s.wait_for_rows()
        s.press("Return", os.path.join(s.fixture, "pick", "target.txt"))


def nothing_but_fields_selects(s):
    """Ctrl+A with the focus outside a text field selects nothing: in the settings dialog on
    "Close", the dialog's title and the page behind it stay as they are."""
    s.open_settings()
    try:
        s.xdotool("key", "ctrl+a")
        s.never("Ctrl+A on the dialog's Close button selected text",
                lambda: s.frame().count(SELECTION, 0, s.frame().height) > 100
                or s.count(SELECTED_DIMMED) > 100, 1.0)
    finally:
        s.xdotool("key", "Tab", "Tab", "Tab", "space")  # field, Update, Close
        wait_for("the dialog to close", lambda: s.count(BACKDROP) < 1000)


def narrow_footer_stays_one_line(s):
    """At 450 px wide the key hints keep to one line: no ink below the first line's band."""
    s.xdotool("key", "ctrl+a", "BackSpace")
    wait_for("an empty grid", lambda: s.matched() == 0)
    s.xdotool("windowsize", "--sync", s.window, "450", "600")
    try:
        wait_for("the narrow window", lambda: s.frame().width == 450)

        def footer_rows():
            frame = s.frame()
            y0 = frame.height - 70  # the grid's last row, empty, and the footer
            background = frame.background(y0, frame.height)
            return [y for y in range(y0, frame.height)
                    if frame.ink_columns(20, frame.width - 20, y, y + 1, background, 60)]

        rows = s.steady("the footer", footer_rows)
        check(rows and rows[-1] - rows[0] <= 30, f"the footer's ink spans rows {rows}")
    finally:
        s.xdotool("windowsize", "--sync", s.window, "800", "600")
        wait_for("the window's own size", lambda: s.frame().width == 800)


def long_query_stops_before_clear_button(s):
    """A query too long for the field is cut short of the field's clear button, with a gap."""
    band = (s.header_top - 50, s.header_top - 20)  # the search field's text

    def columns():  # the ink of the field's right half, up to its border
        frame = s.frame()
        # Up to the field's right border, the focus blue, past the clear button.
        border = max(x for x in range(frame.width) for y in range(*band)
                     if near(frame.rgb(x, y), (0x3b, 0x82, 0xf6), 16))
        background = frame.background(*band)
        return frame.ink_columns(frame.width // 2, border - 2, *band, background)

    def ink(query):
        s.xdotool("key", "ctrl+a", "BackSpace")
        # Empty, the field shows no clear button.
        wait_for("the field to be empty", lambda: not columns())
        s.xdotool("type", "--delay", "5", query)
        s.xdotool("key", "Home")
        return s.steady(f"{query[:8]}... drawn in the field", columns)

    button = ink("W")
    long = ink("W" * 70)
    text = [x for x in long if x < button[0]]
    check(text, "no text beside the clear button")
    check(button[0] - text[-1] >= 6, f"the text ends {button[0] - text[-1]} px before the button")
    check(long[len(text):] == button, "the text runs over the clear button")


def shrunk_window_has_no_horizontal_scroll_bar(s):
    """After the window shrinks, no horizontal scroll bar lies over the grid's last row: no line
    across the grid in the thumb's grey (a quarter black over the rows' white)."""
    s.search("same")
    s.xdotool("windowsize", "--sync", s.window, "600", "420")
    try:
        wait_for("the smaller window", lambda: s.frame().width == 600)
        time.sleep(1)
        for _ in range(5):
            frame = s.frame()
            span = range(20, frame.width - 30)
            for y in range(frame.height // 2, frame.height):
                grey = sum(near(frame.rgb(x, y), (191, 191, 191), 20) for x in span)
                check(grey < len(span) * 8 // 10, f"a horizontal scroll bar at y={y}")
            time.sleep(0.2)
    finally:
        s.xdotool("windowsize", "--sync", s.window, "800", "600")
        wait_for("the window's own size", lambda: s.frame().width == 800)


CHECKS = (grid_columns_at_their_shares, long_names_end_in_ellipsis,
          keys_open_the_hit_or_its_folder, names_not_utf8_open, context_menus_offer_editing_only,
          equal_scores_keep_one_order, many_equal_scores_keep_the_same_rows,
          only_real_focus_changes_select, settings_keep_a_working_hotkey,
          refused_stored_hotkey_said_in_the_dialog, enter_acts_on_the_typed_query,
          failed_open_says_why,
          clicked_rows_leave_typing_in_the_search_input, nothing_but_fields_selects,
          narrow_footer_stays_one_line, long_query_stops_before_clear_button,
          shrunk_window_has_no_horizontal_scroll_bar)


def run(program, x11_probe, names):
    s = SearchSession(x11_probe)
    try:
        s.make_fixture()
        s.start(program)
        s.expect_line("Hello, world!")
        s.window = wait_for("the window", s.main_window)
        s.cancel_then_choose_again()
        s.choose_fixture()
        s.search("zq")
        # The grid's 40 px header lies just above its first row, whose text starts about
        # 15 px below the row's top.
        s.header_top = matched_rows(s.frame(), 0, 300)[0] - 15 - 40
        for check_one in CHECKS:
            if names and check_one.__name__ not in names:
                continue
            check_one(s)
            print(f"{check_one.__name__}: ok", flush=True)
        # Besides the settings file, only the test's own files and the desktop's list of
        # recent files (GTK's folder chooser notes the chosen folder there) are in HOME: the
        # web view kept its data in memory.
        own = {"record", "opened.txt", os.path.join(".config", "mimeapps.list"),
               os.path.join(".local", "share", "applications", "korvane-recorder.desktop"),
               os.path.join(".local", "share", "recently-used.xbel"), os.path.join(*SETTINGS)}
        fixture = os.path.relpath(s.fixture, s.home) + os.sep
        written = [w for w in s.written() if w not in own and not w.startswith(fixture)]
        check(not written, f"the program wrote {written}")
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
