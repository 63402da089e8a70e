"""An error box closed with a key: the key's release comes to the field it was typed in, and is not
typed there, so the box does not come back."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402


class ErrorBoxTest(unittest.TestCase):
    def test_the_key_that_closes_an_error_box_does_not_bring_it_back(self):
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            proc = x.start_tavrin(folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            window = x.wait_window("Tavrin", pid=proc.pid)
            wait_for(lambda: x.active_window() == window, what="the main window to be active")
            ui = Accessible(proc.pid)
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", timeout=30, what="the first page's values")
            x.type_text("1e400")
            box = wait_for(lambda: next((w for w in x.windows("Tavrin", pid=proc.pid) if w != window), None),
                           what="the error box")
            wait_for(lambda: x.active_window() == box, what="the error box to be active")
            x.screenshot("overflow_box")
            for close in ("Return", "Escape"):
                x.key(close)
                wait_for(lambda: x.active_window() == window, what=f"the main window back after {close}")
                # Brought back, the box would take the keyboard again: BackSpace would not reach the field.
                x.key("BackSpace")
                wait_for(lambda: ui.text("公尺(m)") == "1e40", what=f"BackSpace in the field after {close}")
                self.assertEqual(x.windows("Tavrin", pid=proc.pid), [window])
                wait_for(lambda: ui.text("公釐(毫米mm)") == "1E43", what="1e40 m in millimetres")
                x.type_text("0")
                wait_for(lambda: x.active_window() not in (window, None), what="the error box again")
            x.key("Return")
            wait_for(lambda: x.active_window() == window, what="the main window at the end")
            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
