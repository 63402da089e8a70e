"""Text that reaches an entry field without a key of its own, on a real X server: the middle-click
paste of the primary selection is checked at once like a typed key, and refused whole where it would
pass the typing limit."""
import os
import subprocess
import sys
import unittest

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402


class MiddleClickPasteTest(unittest.TestCase):
    def select(self, x, text):
        """Makes `text` the primary selection, owned by xclip until the next one takes over."""
        owner = x.start(["xclip", "-selection", "primary", "-quiet"], stdin=subprocess.PIPE,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        wait_for(lambda: subprocess.run(["xclip", "-o", "-selection", "primary"], env=x.env,
                                        capture_output=True).stdout == text.encode(),
                 what=f"the primary selection {text!r}")

    def middle_click_at_the_end(self, x, field):
        box = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x.xdotool("mousemove", box.x + box.width - 4, box.y + box.height // 2, "click", 2)

    def test_middle_click_paste_is_checked_at_once(self):
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            proc = x.start_tavrin(folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            window = x.wait_window("Tavrin", pid=proc.pid)
            wait_for(lambda: x.active_window() == window, what="the main window to be active")
            ui = Accessible(proc.pid)
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", timeout=30, what="the first page's values")
            km = ui.find("text", "公里(km)")

            # Not a number: refused at once, so the page left and come back to shows its own values.
            self.select(x, "xyz")
            self.middle_click_at_the_end(x, km)
            wait_for(lambda: km.getState().contains(pyatspi.STATE_FOCUSED), what="公里 to take the focus")
            x.key("ctrl+Tab")
            wait_for(lambda: ui.text("公克(g)") == "1000", what="the mass page")
            x.key("ctrl+shift+Tab")
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", what="the length page's own values")
            km = ui.find("text", "公里(km)")
            self.assertEqual(ui.text("公里(km)"), "0.001")
            self.assertEqual(ui.text("公尺(m)"), "1")

            # A number converts as typed.
            self.select(x, "7")
            self.middle_click_at_the_end(x, km)
            wait_for(lambda: ui.text("公尺(m)") == "1.7", what="0.0017 km in metres")
            self.assertEqual(ui.text("公里(km)"), "0.0017")

            # The typing limit holds: a paste that would pass 13 characters is refused whole (cut, it
            # would be another number); one that fits goes in.
            self.select(x, "99999999")
            self.middle_click_at_the_end(x, km)
            self.select(x, "5")
            self.middle_click_at_the_end(x, km)
            wait_for(lambda: ui.text("公里(km)") == "0.00175", what="the long paste refused, the short one in")
            self.select(x, "123456")
            self.middle_click_at_the_end(x, km)
            wait_for(lambda: ui.text("公里(km)") == "0.00175123456", what="a paste to the limit")
            wait_for(lambda: ui.text("公尺(m)") == "1.75123456", what="the paste converted")
            x.screenshot("middle_click_paste")
            proc.terminate()
            proc.wait(timeout=20)


if __name__ == "__main__":
    unittest.main()
