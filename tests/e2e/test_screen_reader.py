"""What a screen reader asks the real program over the accessibility bus, and what it is told."""
import os
import sys

import unittest

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

BOUNDARIES = [pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_WORD_END,
              pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_SENTENCE_END,
              pyatspi.TEXT_BOUNDARY_LINE_START, pyatspi.TEXT_BOUNDARY_LINE_END]


class ScreenReaderTest(unittest.TestCase):
    def test_questions_are_answered_and_tabs_are_page_tabs(self):
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            proc = x.start_tavrin(folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            window = x.wait_window("Tavrin", pid=proc.pid)
            wait_for(lambda: x.active_window() == window, what="the main window to be active")
            ui = Accessible(proc.pid)
            wait_for(lambda: ui.text("公尺(m)") == "1", timeout=30, what="the first page's values")

            # Word by word through the focused field, as a screen reader's Ctrl+Left / Ctrl+Right
            # reads it: every question at every offset, the end included, is answered within the
            # bus library's own limit on a call.
            x.type_text("1234")
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1234000", what="1234 m in millimetres")
            text = ui.find("text", "公尺(m)").queryText()
            count = text.characterCount
            self.assertEqual(count, 4)
            for boundary in BOUNDARIES:
                for offset in range(count + 1):
                    for ask in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
                        try:
                            ask(offset, boundary)
                        except GLib.GError as error:
                            self.fail(f"{ask.__name__}({offset}, {boundary}) not answered: {error}")
            self.assertEqual(text.getTextAtOffset(count, pyatspi.TEXT_BOUNDARY_WORD_START)[0], "1234")

            # A field entered by Tab has its whole value selected, and the selection reads whole.
            x.key("Tab")
            wait_for(lambda: ui.focused("text", "公釐(毫米mm)"), what="the next field focused")
            field = ui.find("text", "公釐(毫米mm)").queryText()
            start, end = field.getSelection(0)
            self.assertEqual(field.getText(start, end), "1234000")

            # The tabs are the page tabs of a page-tab list; the one of the active page is selected.
            tabs = ui.findall("page tab")
            self.assertEqual(len(tabs), 14)
            self.assertTrue(all(tab.parent.getRoleName() == "page tab list" for tab in tabs))
            selected = [t.name for t in tabs if t.getState().contains(pyatspi.STATE_SELECTED)]
            self.assertEqual(selected, ["長度"])
            x.key("ctrl+Tab")
            wait_for(lambda: ui.text("公克(g)") == "1000", what="the mass page")
            wait_for(lambda: [t.name for t in ui.findall("page tab")
                              if t.getState().contains(pyatspi.STATE_SELECTED)] == ["質/重量"],
                     what="the mass tab selected")

            # The toolbar reads in the order it shows.
            toolbar = ui.find("push button", "設定").parent
            names = [child.name for child in toolbar]
            self.assertEqual(names, ["設定", "小算盤", "關於...", "離開"])

            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
