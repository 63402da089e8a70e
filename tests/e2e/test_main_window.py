"""The real program in an empty folder: Unit.Txt is written, the window converts as keys are typed."""
import os
import subprocess
import sys

import unittest

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

UNIT_FILE_SIZE = 4776


class MainWindowTest(unittest.TestCase):
    def test_converts_as_keys_are_typed(self):
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            proc = x.start_tavrin(folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            unit_file = os.path.join(folder, "Unit.Txt")
            wait_for(lambda: os.path.exists(unit_file) and os.path.getsize(unit_file) == UNIT_FILE_SIZE,
                     what="Unit.Txt with the built-in table")
            first_line = "長度,公尺(m),1,0,9.99999E99,0\r\n".encode("cp950")
            self.assertTrue(harness.read_bytes(unit_file).startswith(first_line))

            window = x.wait_window("Tavrin", pid=proc.pid)
            # 657 x 431 at 120 dpi.
            self.assertEqual(x.geometry(window)[2:], (x.scaled(657), x.scaled(431)))
            wait_for(lambda: x.active_window() == window, what="the main window to be active")

            ui = Accessible(proc.pid)
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", timeout=30, what="the first page's values")
            # The tabs wrap: the fourteen of the built-in table stand in more than one row.
            tabs = ui.findall("page tab")
            self.assertEqual(len(tabs), 14)
            rows = {t.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y for t in tabs}
            self.assertGreaterEqual(len(rows), 2)

            # Field 1 has the focus with its text selected: typing replaces it.
            x.type_text("25")
            wait_for(lambda: ui.text("公釐(毫米mm)") == "25000", what="25 m in millimetres")
            self.assertEqual(ui.text("公尺(m)"), "25")
            self.assertEqual(ui.text("公里(km)"), "0.025")
            x.screenshot("main_window")

            x.type_text("x0")  # x is refused (beep, back to 25), so the 0 makes 250
            wait_for(lambda: ui.text("公釐(毫米mm)") == "250000", what="250 m in millimetres")

            x.key("ctrl+Tab")
            wait_for(lambda: ui.text("公克(g)") == "1000", what="the mass page")

            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)

    def test_refused_key_rings_the_display_bell(self):
        beep_test = os.environ.get("TAVRIN_BEEP_TEST", "")
        if not beep_test:
            self.skipTest("TAVRIN_BEEP_TEST is not set")
        # The widget test of refused keys, on a real X display: it counts the beeps at the sink.
        with harness.XSession() as x:
            r = subprocess.run([beep_test, "-platform", "xcb"], env=x.env, capture_output=True, text=True,
                               timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("platform xcb", r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main()
