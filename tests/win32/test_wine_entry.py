"""End to end on the Win32 face under Wine: what reaches the entry fields and what the user reads there.
An error box closed with a key, a paste too long for a field, a decimal-comma regional setting, the
start-up error box, more quantities than rows of tabs leave room for, cut grid cells and the name
field's tip. Same prefix, helpers and rules as test_wine_e2e.py.
"""
import os
import sys
import unittest

from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_wine_e2e import EXE, LENGTH_START, MAIN, PROBE, WINE, Wine, active, finished, start_program  # noqa: E402
from harness import TempDir, XSession, read_bytes, wait_for  # noqa: E402

INTERNATIONAL = r"HKCU\Control Panel\International"


def boxes(wine):
    """The program's visible message boxes."""
    return [w for w in wine.windows() if w.visible and w.cls == "#32770" and w.text == "Tavrin"]


def centre_of(control):
    return control.x + control.width / 2, control.y + control.height / 2


def overlaps(a, b):
    return a.x < b.x + b.width and b.x < a.x + a.width and a.y < b.y + b.height and b.y < a.y + a.height


def open_settings(x, wine, folder):
    """The program started on the built-in table, in settings mode."""
    start_program(wine, folder)
    wine.wait_fields(LENGTH_START, "the first page at start-up")
    active(x, "Tavrin")
    wine.click(wine.control(*MAIN, "設定"))
    wine.control(*MAIN, "確 定")


def wait_editor(x, wine, title):
    """The unit editor of that title, shown and active."""
    wait_for(lambda: any(c.visible for c in wine.controls("TForm3", title)[:1]), what="the unit editor")
    active(x, title)


def write_table(folder, lines):
    with open(os.path.join(folder, "Unit.Txt"), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp950"))


class WineEntry(unittest.TestCase):

    def test_the_key_that_closes_an_error_box_does_not_bring_it_back(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            start_program(wine, folder)
            wine.wait_fields(LENGTH_START, "the first page at start-up")
            main_window = active(x, "Tavrin")
            x.type_text("1e400")
            wait_for(lambda: boxes(wine), what="the overflow box")
            active(x, "Tavrin", other_than=main_window)
            for close in ("Return", "Escape"):
                x.key(close)
                wait_for(lambda: not boxes(wine), what=f"the box closed by {close}")
                # Brought back, the box would take the keyboard: BackSpace would not reach the field.
                x.key("BackSpace")
                wine.wait_fields(["1e40", "1E43"], f"BackSpace in the field after {close}")
                self.assertEqual(boxes(wine), [])
                x.type_text("0")
                wait_for(lambda: boxes(wine), what="the box again for 1e400")
            x.key("Return")
            wait_for(lambda: not boxes(wine), what="the last box closed")

    def test_a_key_held_while_the_page_changes_leaves_no_refused_text(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            start_program(wine, folder)
            wine.wait_fields(LENGTH_START, "the first page at start-up")
            active(x, "Tavrin")
            # A key held as a person holds it, without the server's repeats (each a release and a press).
            keyboard = display.Display(x.display)
            keyboard.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
            keyboard.sync()
            x.key("End")
            x.xdotool("keydown", "a")
            wine.wait_fields(["1a"] + LENGTH_START[1:], "the held key in 公尺")
            x.key("ctrl+Tab")
            wine.wait_fields(["1", "1000", "1000000"], "the next page")
            x.xdotool("keyup", "a")
            x.key("ctrl+shift+Tab")
            wine.wait_fields(LENGTH_START, "長度 as it was before the held key")
            x.key("End")
            x.type_text("5")
            wine.wait_fields(["15", "15000"], "長度 still converting")

    def test_a_tab_as_the_first_key_is_released_into_the_field_it_reaches(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            write_table(folder, ["長度,公尺,1,0,1E99,0", "長度,零比率,0,0,1E99,0", "長度,公釐,1000,0,1E99,0"])
            start_program(wine, folder)
            wine.wait_fields(["1", "0", "1000"], "the first page at start-up")
            active(x, "Tavrin")
            x.key("Tab")
            wait_for(lambda: boxes(wine), what="the box of the zero ratio")
            texts = [c.text for c in wine.controls("#32770", "Tavrin")[1:]]
            self.assertIn("Invalid floating point operation.", texts)
            x.key("Return")
            wait_for(lambda: not boxes(wine), what="the box closed")

    def test_a_paste_too_long_for_the_field_is_refused_whole(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            start_program(wine, folder)
            wine.wait_fields(LENGTH_START, "the first page at start-up")
            active(x, "Tavrin")
            x.key("Tab", "Tab", "Tab")  # to 公里, its text selected
            wait_for(lambda: wine.focused_field() == 4, what="公里 focused")
            x.key("BackSpace")
            wine.wait_fields([""] * 10, "the page emptied")
            # Cut to 13 characters it would be another number: refused, the field stays as it was.
            self.assertEqual(wine.run(WINE, PROBE, "clipboard", "12345678901234567890").returncode, 0)
            x.key("ctrl+v")
            self.assertEqual(wine.run(WINE, PROBE, "clipboard", "5").returncode, 0)
            x.key("ctrl+v")
            wine.wait_fields(["5000", "5000000", "500000", "5"], "only the paste that fits went in")
            self.assertEqual(wine.run(WINE, PROBE, "clipboard", "0.000000000001234").returncode, 0)
            x.key("ctrl+v")
            self.assertEqual(wine.run(WINE, PROBE, "clipboard", "1").returncode, 0)
            x.key("ctrl+v")
            wine.wait_fields(["51000", "51000000", "5100000", "51"], "the long small number refused")

    def test_a_decimal_comma_regional_setting_end_to_end(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            wine.run(WINE, "reg", "add", INTERNATIONAL, "/v", "sDecimal", "/t", "REG_SZ", "/d", ",", "/f")
            try:
                defaults = wine.probe("defaults")
                start_program(wine, folder)
                comma = [t.replace(".", ",") for t in LENGTH_START]
                wine.wait_fields(comma, "the first page with the decimal comma")
                self.assertEqual(boxes(wine), [])
                self.assertEqual(read_bytes(os.path.join(folder, "Unit.Txt")), defaults)
                active(x, "Tavrin")
                x.type_text("1,5")
                wine.wait_fields(["1,5", "1500", "150", "0,0015", "4,92125984252"], "1,5 m")

                # The unit editor keeps the table's point; the comma typed there is taken as it.
                wine.click(wine.control(*MAIN, "設定"))
                wine.control(*MAIN, "確 定")
                x.key("Return")
                title = "<<長度：公尺(m)>> 設定修正"
                wait_editor(x, wine, title)
                x.key("Return")
                x.type_text("2,5")
                wait_for(lambda: [c.text for c in wine.controls("TForm3", title) if c.cls == "Edit"][1] == "2.5",
                         what="the comma typed as the point")
                x.key("Return", "Return", "Return", "Return", "Return")
                wait_for(lambda: not any(c.visible for c in wine.controls("TForm3", title)[:1]),
                         what="the unit editor closed")
                wine.click(wine.control(*MAIN, "確 定"))
                rest = defaults[defaults.index(b"\r\n") + 2:]
                changed = "長度,公尺(m),2.5,0,9.99999E99,0\r\n".encode("cp950") + rest
                unit_file = os.path.join(folder, "Unit.Txt")
                wait_for(lambda: read_bytes(unit_file) == changed, what="Unit.Txt with the point")
                wine.wait_fields(["2,5", "1000", "100", "0,001"], "the rebuilt first page")
                x.screenshot("wine-decimal-comma")
            finally:
                wine.run(WINE, "reg", "delete", INTERNATIONAL, "/v", "sDecimal", "/f")

    def test_the_start_up_error_box_is_centred(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            write_table(folder, ["長度,公尺(m),abc,0,9,0"])
            program = wine.start([EXE], cwd=folder)
            box = wait_for(lambda: next(iter(boxes(wine)), None), timeout=60, what="the start-up error box")
            x.screenshot("wine-start-up-error")
            bx, by = centre_of(box)
            self.assertLessEqual(abs(bx - x.width / 2), 2, f"box at {box.x}, {box.y}")
            self.assertLessEqual(abs(by - x.height / 2), 2, f"box at {box.x}, {box.y}")
            x.key("Return")
            main = wait_for(lambda: next((c for c in wine.controls(*MAIN)[:1] if c.visible), None), timeout=60,
                            what="the main window")
            self.assertLessEqual(abs(centre_of(main)[0] - x.width / 2), 2)
            wine.click(wine.control(*MAIN, "離開"))
            self.assertEqual(finished(program, 30), 0)

    def test_more_quantities_than_rows_of_tabs_keep_every_unit_and_tab_in_sight(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            write_table(folder, [f"量別{q},單位{u},{u},0,9.99999E99,0" for q in range(1, 26) for u in range(1, 21)])
            start_program(wine, folder)
            wine.wait_fields([str(u) for u in range(1, 21)], "the first page")
            main = wine.controls(*MAIN)[0]
            fields = [c for c in wine.controls(*MAIN)[1:] if c.cls == "Edit" and c.visible]
            self.assertEqual(len(fields), 20)
            for field in fields:
                self.assertLessEqual(field.y + field.height, main.y + main.height, field.text)
            # One row of tabs with the tab control's own arrows; the last page is a key away.
            self.assertTrue(any(c.cls == "msctls_updown32" and c.visible for c in wine.controls(*MAIN)))
            x.screenshot("wine-many-quantities")
            active(x, "Tavrin")
            x.key("ctrl+shift+Tab")
            wine.wait_fields([str(u) for u in range(1, 21)], "the last page")

    def test_a_cut_grid_cell_shows_its_whole_text(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            open_settings(x, wine, folder)
            # The mile's ratio is wider than its column: resting on it shows the whole text.
            mile = "0.000621371192237334"
            controls = wine.controls(*MAIN)
            header = next(c for c in controls if c.cls == "SysHeader32" and c.visible)
            row_height = 24 * wine.dpi / 120
            row = 7  # after 公尺, 公釐, 公分, 公里, 呎, 吋 and 碼: 哩(mile)
            at = (header.x + round(130 * wine.dpi / 120) + 12,
                  round(header.y + header.height + (row + 0.5) * row_height))
            x.xdotool("mousemove", *at)
            tip = wait_for(lambda: next((w for w in wine.windows() if w.visible and w.text == mile), None),
                           what="the whole ratio in a tip")
            self.assertEqual(tip.cls, "tooltips_class32")
            x.screenshot("wine-cut-cell-tip")

    def test_the_name_fields_tip_lets_the_first_click_through(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            open_settings(x, wine, folder)
            # The tip stands above the name field, over the prompt, and the click on 比率項 reaches it.
            x.key("Insert")
            title = "<<長度>> 插入一單位"
            wait_editor(x, wine, title)
            x.type_text("a,")
            message = "單位名稱不可含有半形逗號「,」，\r\n可改用全形逗號「，」。"
            tip = wait_for(lambda: next((w for w in wine.windows() if w.visible and w.text == message), None),
                           what="the name field's tip")
            x.screenshot("wine-name-tip")
            fields = [c for c in wine.controls("TForm3", title) if c.cls == "Edit"]
            self.assertLessEqual(tip.y + tip.height, fields[0].y)
            for field in fields:
                self.assertFalse(overlaps(tip, field))
            wine.click(fields[1])
            wait_for(lambda: [c.focused for c in wine.controls("TForm3", title) if c.cls == "Edit"][1],
                     what="比率項 focused by the first click")
            x.key("Escape")


if __name__ == "__main__":
    unittest.main(verbosity=2)
