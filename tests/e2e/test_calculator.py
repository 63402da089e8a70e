"""The calculator launcher on a real X display with a window manager.

A stand-in window with an exact title plays the running calculator; a stand-in program on a test
PATH plays the calculator to start. The launcher is pressed through a small driver program
(TAVRIN_CALC_DRIVER) that calls the same launcher the main window's button calls.
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import TAVRIN_BIN, XSession, wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.environ.get("TAVRIN_CALC_DRIVER", "")
# The stand-in window needs python3-xlib, which only Debian's own python3 sees.
DEBIAN_PYTHON = "/usr/bin/python3"
CALC = "小算盤"
# How long a wrongly started stand-in would need at most to leave its mark.
START_GRACE = 1.5


class CalculatorLauncher(unittest.TestCase):
    def setUp(self):
        if not DRIVER or not os.path.exists(DRIVER):
            self.skipTest("TAVRIN_CALC_DRIVER is not set")
        self.session = XSession(dbus=True).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.bin = tempfile.mkdtemp(prefix="tavrin-calc-")
        self.addCleanup(shutil.rmtree, self.bin, True)
        self.marker = os.path.join(self.bin, "started")
        standin = os.path.join(self.bin, "galculator")
        with open(standin, "w") as f:
            f.write(f"#!/bin/sh\necho $$ >> '{self.marker}'\n")
        os.chmod(standin, 0o755)

    # --- helpers ---------------------------------------------------------------------------------
    def titled_window(self, title, hidden=False):
        p = self.session.start([DEBIAN_PYTHON, os.path.join(HERE, "titled_window.py"), title]
                               + (["--hidden"] if hidden else []), stdout=subprocess.PIPE, text=True)
        self.addCleanup(p.stdout.close)
        ready, _, _ = select.select([p.stdout], [], [], 20)
        self.assertTrue(ready, f"the window {title!r} was not made")
        window = int(p.stdout.readline())
        if not hidden:
            wait_for(lambda: window in self.stacking(), what=f"openbox to manage {title!r}")
        return window

    def stacking(self):
        """Managed windows, bottom to top."""
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.session.env,
                             capture_output=True, text=True).stdout
        if "#" not in out:
            return []
        return [int(w.strip(), 16) for w in out.split("#", 1)[1].split(",") if w.strip()]

    def viewable(self, window):
        r = subprocess.run(["xwininfo", "-id", str(window)], env=self.session.env, capture_output=True, text=True)
        return "IsViewable" in r.stdout

    def press(self, path=None):
        env = dict(self.session.env)
        env["PATH"] = path if path is not None else self.bin
        r = subprocess.run([DRIVER], env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.strip()

    def starts(self):
        if not os.path.exists(self.marker):
            return 0
        with open(self.marker) as f:
            return len(f.read().split())

    # --- cases -----------------------------------------------------------------------------------
    def test_calculator_behind_another_window_comes_to_the_front(self):
        calc = self.titled_window(CALC)
        cover = self.titled_window("cover")
        self.session.xdotool("windowactivate", "--sync", cover)
        wait_for(lambda: self.session.active_window() == cover, what="the cover window to be active")
        self.assertEqual(self.press(), "Raised")
        wait_for(lambda: self.session.active_window() == calc, what="the calculator to be active")
        wait_for(lambda: self.stacking()[-1] == calc, what="the calculator on top")
        time.sleep(START_GRACE)
        self.assertEqual(self.starts(), 0, "a second calculator was started")

    def test_minimised_calculator_is_restored(self):
        calc = self.titled_window(CALC)
        self.session.xdotool("windowminimize", "--sync", calc)
        wait_for(lambda: self.session.is_minimised(calc), what="the calculator to be minimised")
        self.assertEqual(self.press(), "Restored")
        wait_for(lambda: not self.session.is_minimised(calc) and self.viewable(calc),
                 what="the calculator to be shown again")
        wait_for(lambda: self.session.active_window() == calc, what="the calculator to be active")
        time.sleep(START_GRACE)
        self.assertEqual(self.starts(), 0, "a second calculator was started")

    def test_hidden_calculator_window_counts(self):
        # Never mapped, so no window manager knows it: only the walk over all top-level windows finds it.
        self.titled_window(CALC, hidden=True)
        self.assertEqual(self.press(), "Raised")
        time.sleep(START_GRACE)
        self.assertEqual(self.starts(), 0, "a calculator was started beside the hidden one")

    def test_without_calculator_window_one_is_started_once(self):
        # Titles that only contain the calculator's title are other programs' windows.
        self.titled_window(CALC + " - 說明")
        self.titled_window(" " + CALC)
        self.assertEqual(self.press(), "Started")
        wait_for(lambda: self.starts() > 0, what="the stand-in calculator to start")
        time.sleep(START_GRACE)
        self.assertEqual(self.starts(), 1)

    def test_main_window_button(self):
        """The toolbar's 小算盤 button of the real program: starts one, then raises the running one."""
        if not TAVRIN_BIN:
            self.skipTest("TAVRIN_BIN is not set")
        folder = tempfile.mkdtemp(prefix="tavrin-calc-run-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.session.env["DBUS_SESSION_BUS_ADDRESS"]
        proc = self.session.start_tavrin(folder, env={"PATH": self.bin, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        main = self.session.wait_window("Tavrin", pid=proc.pid, timeout=60)
        wait_for(lambda: self.session.active_window() == main, what="the main window to be active")
        ui = Accessible(proc.pid)

        ui.press(CALC)
        wait_for(lambda: self.starts() > 0, what="the stand-in calculator to start")

        calc = self.titled_window(CALC)
        self.session.xdotool("windowactivate", "--sync", main)
        wait_for(lambda: self.session.active_window() == main, what="the main window to be active again")
        ui.press(CALC)
        wait_for(lambda: self.session.active_window() == calc, what="the calculator to be active")
        time.sleep(START_GRACE)
        self.assertEqual(self.starts(), 1, "the running calculator was not found")
        self.assertIsNone(proc.poll())

    def test_nothing_to_start_ends_quietly(self):
        empty = os.path.join(self.bin, "empty")
        os.mkdir(empty)
        self.assertEqual(self.press(path=empty), "NotStarted")
        self.assertEqual(self.starts(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
