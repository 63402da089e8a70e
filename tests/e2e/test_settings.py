"""Settings mode with the real dialogs: change a unit, press OK, Unit.Txt follows, and so does the next run."""
import os
import sys

import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

UNIT_FILE_SIZE = 4776
CHANGED_LINE = "長度,公釐(毫米mm),1000.5,0,9.99999E99,0\r\n".encode("cp950")


class SettingsTest(unittest.TestCase):
    def start(self, x, folder):
        proc = x.start_tavrin(folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        window = x.wait_window("Tavrin", pid=proc.pid)
        wait_for(lambda: x.active_window() == window, what="the main window to be active")
        return proc, window, Accessible(proc.pid)

    def test_change_a_unit_and_keep_it(self):
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            unit_file = os.path.join(folder, "Unit.Txt")
            proc, window, ui = self.start(x, folder)
            wait_for(lambda: os.path.exists(unit_file) and os.path.getsize(unit_file) == UNIT_FILE_SIZE,
                     what="Unit.Txt with the built-in table")
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", timeout=30, what="the first page's values")

            # The grid takes the focus with its first unit current.
            ui.press("設定")
            wait_for(lambda: ui.showing("push button", "確 定"), what="the settings panel")
            x.screenshot("settings_mode")

            # Down to the second unit and Return: the unit editor for it.
            x.key("Down", "Return")
            dialog = x.wait_window("<<長度：公釐(毫米mm)>> 設定修正")
            wait_for(lambda: x.active_window() == dialog, what="the unit editor to be active")
            # Return walks the fields; the ratio takes a new value, then OK by Return on its button.
            x.key("Return")
            x.type_text("1000.5")
            x.key("Return", "Return", "Return", "Return", "Return")
            wait_for(lambda: not x.windows("<<長度：公釐(毫米mm)>> 設定修正"), what="the unit editor to close")
            self.assertNotIn(CHANGED_LINE, harness.read_bytes(unit_file))  # nothing written before OK

            ui.press("確 定")
            wait_for(lambda: CHANGED_LINE in harness.read_bytes(unit_file), what="Unit.Txt with the change")
            data = harness.read_bytes(unit_file)
            lines = data.split(b"\r\n")
            self.assertEqual(lines[-1], b"")
            self.assertEqual(len(lines) - 1, 117)
            self.assertFalse(any(b"\r" in line or b"\n" in line for line in lines))
            self.assertTrue(data.startswith("長度,公尺(m),1,0,9.99999E99,0\r\n".encode("cp950") + CHANGED_LINE))

            # The pages follow at once, and again after a restart.
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000.5", what="the rebuilt first page")

            # The hidden grid no longer has the keyboard: Delete asks nothing, Tab reaches field 1.
            x.key("Delete", "Tab")
            x.type_text("2")
            wait_for(lambda: ui.text("公釐(毫米mm)") == "2001", what="typing on the page after OK")
            self.assertEqual(len(x.windows("Tavrin", pid=proc.pid)), 1)
            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)

            proc, window, ui = self.start(x, folder)
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000.5", timeout=30, what="the change after a restart")
            self.assertEqual(harness.read_bytes(unit_file), data)
            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
