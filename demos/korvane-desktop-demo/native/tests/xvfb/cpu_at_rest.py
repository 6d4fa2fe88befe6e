#!/usr/bin/env python3
"""The CPU the real program uses while nobody touches it, in a real X server.

  cpu_at_rest.py PROGRAM X11_PROBE [--bound PERCENT] [--seconds SECONDS]

Brings the program into four states in turn and, in each, adds up the CPU time of the program
and all its descendants (the web view's processes) over SECONDS (default 10) of rest:

  chooser cancelled   the loading screen after a cancelled folder chooser
  settings updated    the settings dialog after an "Update" pressed from the keyboard
  caret blinking      the search screen, the caret blinking in the search input
  window hidden       the window closed into the tray

Prints each as a percentage of one core. With --bound, fails when a state uses more than
PERCENT: the window tests run it with a bound far above what a program at rest uses and far
below what an animation that never ends costs, so machine noise does not fail it.
"""

import argparse
import os
import time

from desktop_session import check, fail, wait_for
from search_window import SmallSession

TICKS = os.sysconf("SC_CLK_TCK")


def descendants(root):
    """`root` and every process below it, from /proc."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def cpu_ticks(pids):
    """User and system time of `pids` so far, in clock ticks; a process gone counts nothing."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total


def cpu_percent(root, seconds):
    """The CPU of `root` and its descendants over `seconds`, in percent of one core."""
    pids = descendants(root)
    start_ticks, start = cpu_ticks(pids), time.monotonic()
    time.sleep(seconds)
    pids = set(pids) | set(descendants(root))
    return 100.0 * (cpu_ticks(pids) - start_ticks) / TICKS / (time.monotonic() - start)


def run(program, x11_probe, bound, seconds):
    s = SmallSession(x11_probe)
    figures = []

    def measure(state):
        time.sleep(1)  # the step's own work and transitions end first
        percent = cpu_percent(s.program.pid, seconds)
        figures.append((state, percent))
        print(f"{state}: {percent:.1f}% of one core", flush=True)

    try:
        s.make_fixture()
        s.start(program)
        s.expect_line("Hello, world!")
        s.window = wait_for("the window", s.main_window)
        chooser = wait_for("the folder chooser",
                           lambda: s.windows("--onlyvisible", "--name",
                                             "^Choose folder to index$"))[0]
        s.xdotool("windowfocus", "--sync", chooser)
        s.xdotool("key", "--window", chooser, "Escape")
        wait_for("the chooser to close", lambda: not s.mapped(chooser))
        button = wait_for("the button to choose a folder", s.choose_folder_button)
        measure("chooser cancelled")

        g = s.geometry(s.window)
        s.xdotool("mousemove", "--sync", str(g["X"] + button[0]), str(g["Y"] + button[1]))
        s.xdotool("click", "1")
        s.choose_fixture()
        # The pointer rests away from every control, so that nothing shows a hover.
        s.xdotool("mousemove", "--sync", str(g["X"] + 400), str(g["Y"] + 400))
        measure("caret blinking")

        s.open_settings()
        s.xdotool("mousemove", "--sync", str(g["X"] + 5), str(g["Y"] + 595))
        s.xdotool("key", "shift+Tab", "shift+Tab")  # from "Close" past "Update" to the field
        s.xdotool("key", "ctrl+a")
        s.xdotool("type", "--delay", "20", "Ctrl+Alt+J")
        s.xdotool("key", "Tab", "space")  # "Update"
        wait_for("the new hotkey in the file",
                 lambda: (s.settings() or {}).get("mainHotkey") == "Ctrl+Alt+J")
        measure("settings updated")

        s.probe("close", s.window)
        wait_for("the window to hide", lambda: not s.mapped(s.window))
        measure("window hidden")

        if bound is not None:
            over = [f"{state} {percent:.1f}%" for state, percent in figures if percent > bound]
            check(not over, f"more than {bound}% of one core at rest: {', '.join(over)}")
        print("ok", flush=True)
    except SystemExit:
        s.dump()
        raise
    finally:
        s.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("x11_probe")
    parser.add_argument("--bound", type=float)
    parser.add_argument("--seconds", type=float, default=10.0)
    options = parser.parse_args()
    if options.seconds <= 0:
        fail("--seconds must be above 0")
    run(os.path.abspath(options.program), os.path.abspath(options.x11_probe), options.bound,
        options.seconds)
