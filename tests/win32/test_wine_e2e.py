"""End to end: the real tavrin.exe under Wine, on Xvfb with openbox, typed into with xdotool and read
back with a small Win32 helper (probe.exe) that asks the windows for their texts with WM_GETTEXT.

The Wine prefix is the tests' own (TAVRIN_GUI_PREFIX): made once, then started with this session's
display, and its server ended after each test. Only processes started here are ever ended.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import ARTIFACTS, TempDir, XSession, read_bytes, wait_for  # noqa: E402
import Xlib.error  # noqa: E402
from PIL import Image  # noqa: E402
from Xlib import X, display  # noqa: E402

EXE = os.environ.get("TAVRIN_EXE", "")
PROBE = os.environ.get("TAVRIN_PROBE", "")
PREFIX = os.environ.get("TAVRIN_GUI_PREFIX", "")
WINE = os.environ.get("TAVRIN_WINE", "wine")
WINESERVER = os.environ.get("TAVRIN_WINESERVER", "wineserver")
WINEBOOT = os.environ.get("TAVRIN_WINEBOOT", "wineboot")

MAIN = ("TForm1", "Tavrin")
# Another program's window: a plain X window with a title, run by Debian's Python (python3-xlib).
PYTHON = "/usr/bin/python3"
TITLED_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "titled_window.py")
# The first page, "長度", as the built-in table starts it: 1 m in every unit.
LENGTH_START = ["1", "1000", "100", "0.001", "3.280839895013", "39.37007874016", "1.093613298338",
                "0.0006213711922373", "0.0005399591385", "3.3"]


class Control:
    """One window as probe.exe describes it."""

    def __init__(self, line):
        f = line.split("\t")
        self.hwnd, self.parent, self.cls = int(f[0]), int(f[1]), f[2]
        self.visible, self.enabled, self.focused, self.minimised = (f[i] == "1" for i in range(3, 7))
        self.x, self.y, self.width, self.height, self.client_width, self.client_height = map(int, f[7:13])
        # In one pass, so that a path's "\\root" stays a backslash and an r.
        self.text = re.sub(r"\\(.)", lambda m: {"t": "\t", "r": "\r", "n": "\n"}.get(m[1], m[1]), f[13])

    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2


class Wine:
    """The tests' Wine prefix on an X session, at a dpi; its server ends with the block."""

    def __init__(self, session, dpi=96, locale="C.UTF-8"):
        self.session = session
        self.env = dict(session.env, WINEPREFIX=PREFIX, WINEDEBUG="-all", LC_ALL=locale)
        self.dpi = dpi

    def run(self, *args, timeout=120):
        """Runs a command to its end; its output goes through a file, never a pipe: Wine's server and
        desktop, when this command starts them, keep its descriptors open long after it ends."""
        with tempfile.TemporaryFile() as out:
            done = subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.DEVNULL, timeout=timeout)
            out.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, out.read())

    def __enter__(self):
        if not (EXE and PROBE and PREFIX):
            raise unittest.SkipTest("TAVRIN_EXE, TAVRIN_PROBE and TAVRIN_GUI_PREFIX are not set")
        self.stop()
        os.makedirs(PREFIX, exist_ok=True)
        if not os.path.exists(os.path.join(PREFIX, "system.reg")):
            self.run(WINEBOOT, "-i", timeout=300)
        # The dpi is read when the server and its desktop start.
        self.run(WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                 "/d", str(self.dpi), "/f")
        # Wine's own dialog font has no Chinese; a Chinese Windows links it to a Chinese face.
        self.run(WINE, "reg", "add", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink",
                 "/v", "Tahoma", "/t", "REG_MULTI_SZ", "/d", "ukai.ttc,AR PL UKai TW", "/f")
        self.stop()
        return self

    def stop(self):
        self.run(WINESERVER, "-k")
        self.run(WINESERVER, "-w")

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self, args, cwd):
        return self.session.start([WINE, *args], cwd=cwd, env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def probe(self, *args):
        return self.run(WINE, PROBE, *args).stdout

    def controls(self, cls, title):
        """The window of that class and title first, then its children; empty when there is none."""
        out = self.run(WINE, PROBE, "controls", cls, title)
        if out.returncode != 0:
            return []
        return [Control(line) for line in out.stdout.decode("utf-8").splitlines() if line]

    def windows(self):
        return [Control(line) for line in self.probe("windows").decode("utf-8").splitlines() if line]

    def main_fields(self):
        """The texts of the visible entry fields of the main window, in unit order."""
        fields = [c for c in self.controls(*MAIN)[1:] if c.cls == "Edit" and c.visible]
        return [c.text for c in sorted(fields, key=lambda c: (c.y, c.x))]

    def wait_fields(self, expected, what, timeout=30):
        return wait_for(lambda: self.main_fields()[:len(expected)] == expected, timeout=timeout,
                        what=f"{what}: fields {expected}")

    def focused_field(self):
        fields = sorted((c for c in self.controls(*MAIN)[1:] if c.cls == "Edit" and c.visible),
                        key=lambda c: (c.y, c.x))
        return next((i + 1 for i, c in enumerate(fields) if c.focused), None)

    def control(self, cls, title, text, kind=None):
        return wait_for(lambda: next((c for c in self.controls(cls, title)[1:]
                                      if c.text == text and c.visible and (kind is None or c.cls == kind)), None),
                        what=f"a visible control {text!r}")

    def click(self, control):
        x, y = control.centre()
        self.session.xdotool("mousemove", x, y, "click", 1)


def unit_editor(session, wine, title):
    """Waits for the unit editor of that title to show and have the keyboard; its title."""
    wait_for(lambda: any(c.visible for c in wine.controls("TForm3", title)[:1]), what=f"the unit editor {title}")
    active(session, title)
    return title


def stacked_top(session, windows):
    """Which of these X windows the window manager stacks highest."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=session.env, capture_output=True,
                         text=True).stdout
    stacking = [int(w.strip(","), 16) for w in out.split("#", 1)[-1].split()] if "#" in out else []
    return max(windows, key=lambda w: stacking.index(w) if w in stacking else -1)


def start_program(wine, folder):
    program = wine.start([EXE], cwd=folder)
    wait_for(lambda: any(c.visible for c in wine.controls(*MAIN)[:1]), timeout=60, what="the main window")
    return program


def active(session, title, other_than=None):
    """Waits until the window manager gives the keyboard to a window of that title; its X id."""
    def found():
        window = session.active_window()
        return window if window and window != other_than and window in session.windows(title) else None
    return wait_for(found, what=f"the window {title!r} active")


def painted_splash(session, name, size=(592, 401), spot=(110, 85), colour=(255, 0, 0)):
    """Watches the X server for a window of the splash's size until `spot` in it shows `colour`; saves
    its picture then. The splash is up for about a second, so it is read in this process, without
    starting a program per look."""
    screen = display.Display(session.env["DISPLAY"])
    try:
        def windows(parent):
            try:
                children = parent.query_tree().children
            except Xlib.error.XError:
                return  # gone while the tree was read
            for child in children:
                yield child
                yield from windows(child)

        def looked():
            for window in windows(screen.screen().root):
                try:
                    box = window.get_geometry()
                    if (box.width, box.height) != size or window.get_attributes().map_state != X.IsViewable:
                        continue
                    shot = window.get_image(0, 0, box.width, box.height, X.ZPixmap, 0xFFFFFFFF)
                except Xlib.error.XError:
                    continue  # gone while it was read
                picture = Image.frombytes("RGB", size, shot.data, "raw", "BGRX")
                if picture.getpixel(spot) == colour:
                    os.makedirs(ARTIFACTS, exist_ok=True)
                    picture.save(os.path.join(ARTIFACTS, name + ".png"))
                    return True
            return False

        return wait_for(looked, timeout=60, interval=0.005, what="the painted splash")
    finally:
        screen.close()


def finished(process, timeout):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


class WineEndToEnd(unittest.TestCase):

    def test_first_start_converts_keeps_pages_and_hands_over(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            defaults = wine.probe("defaults")
            self.assertEqual(len(defaults), 4776)
            first = start_program(wine, folder)
            self.assertEqual(read_bytes(os.path.join(folder, "Unit.Txt")), defaults)
            wine.wait_fields(LENGTH_START, "the first page at start-up")
            main_window = active(x, "Tavrin")
            self.assertEqual(wine.focused_field(), 1)

            # Screen readers name a field by the label just before it, and a button by its text
            # (the picture-only About button by its hint).
            controls = [c for c in wine.controls(*MAIN)[1:] if c.visible]
            named = [controls[i - 1] for i, c in enumerate(controls) if c.cls == "Edit"]
            self.assertEqual([c.cls for c in named], ["Static"] * 10)
            self.assertEqual([c.text for c in named[:3]], ["公尺(m)", "公釐(毫米mm)", "公分(厘米cm)"])
            self.assertEqual([c.text for c in controls if c.cls == "Button"], ["設定", "小算盤", "關於...", "離開"])

            # Typed over the selected 1; a letter is refused and the caret stays at the end.
            x.type_text("5")
            wine.wait_fields(["5", "5000", "500"], "after 5")
            x.type_text("x0")
            wine.wait_fields(["50", "50000", "5000"], "after x refused and 0 typed")

            # Another page and back: each page shows its own remembered conversion.
            x.key("ctrl+Tab")
            wine.wait_fields(["1", "1000", "1000000", "0.001"], "the second page")
            x.key("ctrl+shift+Tab")
            wine.wait_fields(["50", "50000", "5000"], "the first page again")
            self.assertEqual(wine.focused_field(), 1)

            # A second copy hands over to the minimised first one and ends with 0.
            main = wine.controls(*MAIN)[0]
            x.xdotool("windowminimize", main_window)
            wait_for(lambda: wine.controls(*MAIN)[0].minimised, what="the main window minimised")
            second = wine.start([EXE], cwd=folder)
            self.assertEqual(finished(second, 60), 0)
            wait_for(lambda: not wine.controls(*MAIN)[0].minimised, what="the first copy restored")
            mains = [w for w in wine.windows() if w.cls == "TForm1"]
            self.assertEqual([w.hwnd for w in mains], [main.hwnd])
            self.assertEqual(read_bytes(os.path.join(folder, "Unit.Txt")), defaults)

            wine.click(wine.control(*MAIN, "離開"))
            self.assertEqual(finished(first, 30), 0)

    def test_second_start_brings_a_covered_copy_forward(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            start_program(wine, folder)
            wine.wait_fields(LENGTH_START, "the first page at start-up")
            main_window = active(x, "Tavrin")
            # Another program's window over it, with the keyboard; the copy is not minimised.
            cover = x.start([PYTHON, TITLED_WINDOW, "Cover"], stdout=subprocess.PIPE, text=True)
            covering = int(cover.stdout.readline())
            x.xdotool("windowmove", covering, *x.geometry(main_window)[:2])
            active(x, "Cover")
            self.assertEqual(stacked_top(x, [main_window, covering]), covering)

            second = wine.start([EXE], cwd=folder)
            self.assertEqual(finished(second, 60), 0)
            active(x, "Tavrin")
            self.assertEqual(stacked_top(x, [main_window, covering]), main_window)
            # The keys reach it: its field converts what is typed.
            x.key("End")
            x.type_text("5")
            wine.wait_fields(["15", "15000", "1500"], "typed into the copy brought forward")

            # With its About window open, both come forward, the About window on top with the keyboard.
            wine.click(wine.control(*MAIN, "關於..."))
            about = active(x, "關於...")
            x.xdotool("windowactivate", "--sync", covering)
            active(x, "Cover")
            self.assertEqual(stacked_top(x, [main_window, about, covering]), covering)
            second = wine.start([EXE], cwd=folder)
            self.assertEqual(finished(second, 60), 0)
            active(x, "關於...")
            self.assertEqual(stacked_top(x, [main_window, about, covering]), about)
            self.assertEqual(stacked_top(x, [main_window, covering]), main_window)
            wine.click(wine.control("TForm4", "關於...", "退  出"))
            wait_for(lambda: not any(c.visible for c in wine.controls("TForm4", "關於...")[:1]),
                     what="the About window closed")

    def test_settings_mode_ok_writes_the_edited_table(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            defaults = wine.probe("defaults")
            start_program(wine, folder)
            wine.wait_fields(LENGTH_START, "the first page at start-up")
            main_window = active(x, "Tavrin")
            wine.click(wine.control(*MAIN, "設定"))
            grid = wait_for(lambda: next((c for c in wine.controls(*MAIN) if c.cls == "SysListView32"
                                          and c.visible and c.focused), None), what="the focused unit grid")
            self.assertTrue(grid.visible)

            # Insert: the unit editor opens on the first row; Enter walks the fields, then presses OK.
            x.key("Insert")
            title = unit_editor(x, wine, "<<長度>> 插入一單位")
            x.type_text("test")
            x.key("Tab")
            x.type_text("2")
            x.key("Return", "Return", "Return", "Return", "Return")
            wait_for(lambda: not any(c.visible for c in wine.controls("TForm3", title)[:1]),
                     what="the unit editor closed")

            # Remove 公尺(m), now the second row, after the confirmation box (Yes is its default).
            active(x, "Tavrin")
            x.key("Down", "Delete")
            wait_for(lambda: any(w.visible and w.cls == "#32770" and w.text == "Tavrin" for w in wine.windows()),
                     what="the confirmation box")
            active(x, "Tavrin", other_than=main_window)
            x.key("Return")
            wait_for(lambda: not any(w.visible and w.cls == "#32770" for w in wine.windows()),
                     what="the confirmation box closed")

            # Adding units: OK opens the dialog again at once, its name field ready for typing.
            x.key("ctrl+Return")
            title = unit_editor(x, wine, "<<長度>> 增加一單位")
            x.type_text("add")
            x.key("Return")
            x.type_text("3")
            x.key("Return", "Return", "Return", "Return", "Return")
            wait_for(lambda: [c.text for c in wine.controls("TForm3", title) if c.cls == "Edit"][:2] == ["", "1"],
                     what="the unit editor again, with a new unit's values")
            x.type_text("zz")
            wait_for(lambda: [(c.text, c.focused) for c in wine.controls("TForm3", title) if c.cls == "Edit"][0]
                     == ("zz", True), what="typing in the name field of the reopened editor")
            self.assertTrue(wine.control("TForm3", title, "按'Esc'鍵放棄輸入").visible)
            x.key("Escape")
            wait_for(lambda: not any(c.visible for c in wine.controls("TForm3", title)[:1]),
                     what="the unit editor closed")

            wine.click(wine.control(*MAIN, "確 定"))
            lines = defaults.split(b"\r\n")
            expected = b"\r\n".join(["長度,test,2,0,9.99999E99,0".encode("cp950")] + lines[1:10]
                                      + ["長度,add,3,0,9.99999E99,0".encode("cp950")] + lines[10:])
            wait_for(lambda: read_bytes(os.path.join(folder, "Unit.Txt")) == expected, what="Unit.Txt written")
            # The pages follow the saved table: unit 1 is now "test" (ratio 2).
            wine.wait_fields(["2", "1000", "100", "0.001"], "the rebuilt first page")

    def test_calculator_button_starts_calc_exe_then_restores_it(self):
        with XSession() as x, TempDir() as folder, Wine(x) as wine:
            # A stand-in for the system calculator where current Windows keeps it; the Windows
            # directory has none.
            calc = os.path.join(PREFIX, "drive_c", "windows", "system32", "Calc.exe")
            shutil.copyfile(PROBE, calc)
            try:
                start_program(wine, folder)
                wine.wait_fields(LENGTH_START, "the first page at start-up")
                main_window = active(x, "Tavrin")
                wine.click(wine.control(*MAIN, "小算盤"))
                started = wait_for(lambda: next((w for w in wine.windows() if w.text == "小算盤" and w.visible), None),
                                   what="the calculator started")
                x.xdotool("windowminimize", x.wait_window("小算盤"))
                wait_for(lambda: any(w.hwnd == started.hwnd and w.minimised for w in wine.windows()),
                         what="the calculator minimised")
                # Clicked only once the window is active, for the window manager and for Windows: a
                # click that activates a window may not reach its button.
                x.xdotool("windowactivate", main_window)
                active(x, "Tavrin")
                wait_for(lambda: any(w.cls == "TForm1" and w.focused for w in wine.windows()),
                         what="the main window in the foreground")
                wine.click(wine.control(*MAIN, "小算盤"))
                try:
                    wait_for(lambda: any(w.hwnd == started.hwnd and not w.minimised for w in wine.windows()),
                             what="the calculator restored")
                except AssertionError:
                    x.screenshot("wine-calculator-not-restored")
                    print("\n".join(f"{w.cls} {w.text} {w.visible} {w.minimised}" for w in wine.windows()))
                    raise
                self.assertEqual(sum(1 for w in wine.windows() if w.text == "小算盤"), 1)

                # Running behind the main window, under it: the button brings it to the front.
                calculator = x.wait_window("小算盤")
                x.xdotool("windowmove", calculator, *x.geometry(main_window)[:2])
                x.xdotool("windowactivate", main_window)
                active(x, "Tavrin")
                wait_for(lambda: stacked_top(x, [main_window, calculator]) == main_window,
                         what="the main window over the calculator")
                wine.click(wine.control(*MAIN, "小算盤"))
                active(x, "小算盤")
                self.assertEqual(stacked_top(x, [main_window, calculator]), calculator)
                self.assertEqual(sum(1 for w in wine.windows() if w.text == "小算盤"), 1)
            finally:
                os.remove(calc)

    def test_windows_at_96_and_120_dpi(self):
        with XSession() as x, TempDir() as folder:
            for dpi in (96, 120):
                with self.subTest(dpi=dpi), Wine(x, dpi) as wine:
                    program = wine.start([EXE], cwd=folder)
                    # The splash, never scaled, is painted before the slow work: its red title shape
                    # shows while it waits.
                    painted_splash(x, f"wine-splash-{dpi}")
                    main = wait_for(lambda: next((c for c in wine.controls(*MAIN)[:1] if c.visible), None),
                                    timeout=60, what="the main window")
                    self.assertEqual((main.client_width, main.client_height),
                                     (round(657 * dpi / 120), round(431 * dpi / 120)))
                    self.assertFalse(any(w.cls == "TForm2" and w.visible for w in wine.windows()))
                    wine.wait_fields(LENGTH_START, "the first page")
                    x.screenshot(f"wine-main-{dpi}")

                    wine.click(wine.control(*MAIN, "關於..."))
                    wait_for(lambda: any(c.visible for c in wine.controls("TForm4", "關於...")[:1]),
                             what="the About window")
                    x.screenshot(f"wine-about-{dpi}")
                    wine.click(wine.control("TForm4", "關於...", "退  出"))
                    wait_for(lambda: not any(c.visible for c in wine.controls("TForm4", "關於...")[:1]),
                             what="the About window closed")

                    wine.click(wine.control(*MAIN, "設定"))
                    wine.control(*MAIN, "確 定")
                    x.screenshot(f"wine-settings-{dpi}")
                    x.key("Return")
                    wait_for(lambda: any(c.visible for c in wine.controls("TForm3", "<<長度：公尺(m)>> 設定修正")[:1]),
                             what="the unit editor")
                    active(x, "<<長度：公尺(m)>> 設定修正")
                    x.screenshot(f"wine-settings-editor-{dpi}")
                    x.key("Escape")
                    wine.click(wine.control(*MAIN, "設定說明"))
                    wait_for(lambda: any(c.visible for c in wine.controls("TForm4", "設定說明")[:1]),
                             what="the help window")
                    active(x, "設定說明")
                    x.screenshot(f"wine-help-{dpi}")
                    x.key("Return")
                    wait_for(lambda: not any(c.visible for c in wine.controls("TForm4", "設定說明")[:1]),
                             what="the help window closed")
                    wine.click(wine.control(*MAIN, "取 消"))
                    wine.click(wine.control(*MAIN, "離開"))
                    self.assertEqual(finished(program, 30), 0)
            print(f"screenshots in {ARTIFACTS}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
