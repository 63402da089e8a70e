"""A decimal-comma locale, end to end: what is typed and shown in the fields takes the comma, the unit
table and its file keep the point."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

UNIT_FILE_SIZE = 4776


class DecimalCommaTest(unittest.TestCase):
    def test_a_decimal_comma_locale_end_to_end(self):
        # What is typed and shown in the fields takes the comma; the table and its file keep the point,
        # and the unit editor takes the comma typed into a number as the point.
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "LC_ALL": "de_DE.UTF-8"}
            proc = x.start_tavrin(folder, env=env)
            unit_file = os.path.join(folder, "Unit.Txt")
            window = x.wait_window("Tavrin", pid=proc.pid)
            wait_for(lambda: x.active_window() == window, what="the main window to be active")
            ui = Accessible(proc.pid)
            wait_for(lambda: ui.text("呎(ft)") == "3,280839895013", timeout=30, what="the first page's values")
            self.assertEqual(len(x.windows("Tavrin", pid=proc.pid)), 1)  # no error box
            data = harness.read_bytes(unit_file)
            self.assertEqual(len(data), UNIT_FILE_SIZE)
            self.assertTrue(data.startswith("長度,公尺(m),1,0,9.99999E99,0\r\n".encode("cp950")))

            x.type_text("1,5")
            wait_for(lambda: ui.text("公里(km)") == "0,0015", what="1,5 m in kilometres")
            self.assertEqual(ui.text("呎(ft)"), "4,92125984252")

            ui.press("設定")
            wait_for(lambda: ui.showing("push button", "確 定"), what="the settings panel")
            x.key("Return")
            title = "<<長度：公尺(m)>> 設定修正"
            dialog = x.wait_window(title)
            wait_for(lambda: x.active_window() == dialog, what="the unit editor to be active")
            x.key("Return")  # to the ratio, its text selected
            x.type_text("2,5")
            wait_for(lambda: ui.text("比率項:") == "2.5", what="the comma typed as the point")
            x.key("Return", "Return", "Return", "Return", "Return")
            wait_for(lambda: not x.windows(title), what="the unit editor to close")
            ui.press("確 定")
            changed = "長度,公尺(m),2.5,0,9.99999E99,0\r\n".encode("cp950")
            wait_for(lambda: harness.read_bytes(unit_file).startswith(changed), what="Unit.Txt with the change")
            self.assertEqual(len(harness.read_bytes(unit_file)), UNIT_FILE_SIZE + 2)
            wait_for(lambda: ui.text("公尺(m)") == "2,5", what="the rebuilt first page")
            self.assertEqual(ui.text("公釐(毫米mm)"), "1000")
            x.screenshot("decimal_comma")
            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
