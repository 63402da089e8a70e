"""What a person sees of the windows on a real X server with a window manager: every window centred,
frame and all, at each showing; the standard buttons in Chinese; the layout at the reference
resolution of 120 dpi, rounded once."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

WIDTH, HEIGHT = 1280, 1024


def client_and_frame(x, window):
    """(x, y, width, height) of the client area and of the whole frame around it."""
    info = subprocess.run(["xwininfo", "-id", str(window)], env=x.env, capture_output=True, text=True).stdout
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        if key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            values[key] = int(value)
    extents = x.xprop(window, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    cx, cy = values["Absolute upper-left X"], values["Absolute upper-left Y"]
    cw, ch = values["Width"], values["Height"]
    return (cx, cy, cw, ch), (cx - left, cy - top, cw + left + right, ch + top + bottom)


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        proc.wait(timeout=20)


class LooksTest(unittest.TestCase):
    # One X session and one accessibility bus for all: the accessibility bindings stay with the
    # first bus they meet.
    @classmethod
    def setUpClass(cls):
        cls.x = harness.XSession(WIDTH, HEIGHT, dbus=True).__enter__()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.x.env["DBUS_SESSION_BUS_ADDRESS"]

    @classmethod
    def tearDownClass(cls):
        cls.x.__exit__(None, None, None)

    def start(self, dpi, env=None):
        """The program in an empty folder at `dpi`; (process, main window, its controls)."""
        x = self.x
        x.set_dpi(dpi)
        folder = tempfile.mkdtemp(prefix="tavrin-e2e-")
        self.addCleanup(shutil.rmtree, folder, True)
        proc = x.start_tavrin(folder, env=dict(env or {}, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        # Ended whatever the test's outcome, so the next test's copy is not handed over to it.
        self.addCleanup(stop, proc)
        window = x.wait_window("Tavrin", pid=proc.pid)
        wait_for(lambda: x.active_window() == window, what="the main window to be active")
        return proc, window, Accessible(proc.pid)

    def assertCentred(self, window, what):
        x = self.x
        _, (fx, fy, fw, fh) = wait_for(lambda: x.xprop(window, "_NET_FRAME_EXTENTS").count(",") == 3
                                       and client_and_frame(x, window), what=f"the frame of {what}")
        # Half a pixel off when the free room is odd.
        self.assertLessEqual(abs(2 * fx + fw - WIDTH), 1, f"{what}: frame {fw} x {fh} at {fx}, {fy}")
        self.assertLessEqual(abs(2 * fy + fh - HEIGHT), 1, f"{what}: frame {fw} x {fh} at {fx}, {fy}")

    def close_and_come_back(self, ui, title, main):
        ui.press("退  出")
        wait_for(lambda: not self.x.windows(title), what=f"{title} to close")
        wait_for(lambda: self.x.active_window() == main, what="the main window to be active again")

    def test_windows_are_centred_at_every_showing(self):
        x = self.x
        proc, main, ui = self.start(x.dpi)
        self.assertCentred(main, "the main window")
        x.screenshot(f"main_window_{x.dpi}dpi")

        for showing in (1, 2):
            ui.press("關於...")
            about = x.wait_window("關於...")
            self.assertCentred(about, f"About, showing {showing}")
            self.close_and_come_back(ui, "關於...", main)

        ui.press("設定")
        wait_for(lambda: ui.showing("push button", "確 定"), what="the settings panel")
        title = "<<長度：公尺(m)>> 設定修正"
        for showing in (1, 2):
            x.key("Return")  # the unit editor for the first unit
            editor = x.wait_window(title)
            self.assertCentred(editor, f"the unit editor, showing {showing}")
            wait_for(lambda: x.active_window() == editor, what="the unit editor to be active")
            x.key("Escape")
            wait_for(lambda: not x.windows(title), what="the unit editor to close")
            wait_for(lambda: x.active_window() == main, what="the main window to be active again")

        for showing in (1, 2):
            ui.press("設定說明")
            help_window = x.wait_window("設定說明")
            self.assertCentred(help_window, f"the help window, showing {showing}")
            self.close_and_come_back(ui, "設定說明", main)

    def test_standard_buttons_read_in_chinese_whatever_the_locale(self):
        x = self.x
        proc, main, ui = self.start(x.dpi, env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        ui.press("設定")
        wait_for(lambda: ui.showing("push button", "確 定"), what="the settings panel")
        x.key("Delete")  # remove the current unit: a confirmation box
        wait_for(lambda: ui.showing("push button", "是(Y)") and ui.showing("push button", "否(N)"),
                 what="the confirmation box's buttons in Chinese")
        x.key("Escape")  # answers No
        wait_for(lambda: not ui.showing("push button", "否(N)"), what="the box to close")

    def test_layout_at_the_reference_resolution(self):
        x = self.x
        proc, main, ui = self.start(120)
        (cx, cy, cw, ch), _ = client_and_frame(x, main)
        self.assertEqual((cw, ch), (657, 431))
        self.assertCentred(main, "the main window at 120 dpi")
        wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", timeout=30, what="the first page's values")
        # The toolbar exactly as laid out at 120 dpi, relative to the client area.
        for name, expected in (("設定", (0, 0, 105, 33)), ("小算盤", (112, 1, 121, 32)),
                               ("離開", (552, 0, 97, 33))):
            box = ui.find("push button", name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.assertEqual((box.x - cx, box.y - cy, box.width, box.height), expected, name)
        x.screenshot("main_window_120dpi")
        x.key("ctrl+Tab", "ctrl+Tab", "ctrl+Tab")  # 壓力, the page with the two-line labels
        wait_for(lambda: ui.text("帕斯卡(Pa)") == "101325", what="the pressure page")
        x.screenshot("pressure_120dpi")


if __name__ == "__main__":
    unittest.main()
