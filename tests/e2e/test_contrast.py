"""Every text of every window reads under a light, a dark and a high-contrast desktop theme.

The real program runs under each theme and each text is measured on a screenshot, as a person sees
it: the WCAG 2 contrast between a box's background (its most common colour) and its text (its
strongest colour). Under the light theme the layout's own colours must come out as they are drawn.
"""
import os
import socket
import sys
import tempfile
import unittest
from collections import Counter

import pyatspi
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

READABLE = 4.5
BLACK, WHITE, BLUE, RED = (0, 0, 0), (255, 255, 255), (0, 0, 255), (255, 0, 0)
YELLOW, PURPLE, TEAL, AQUA = (255, 255, 0), (128, 0, 128), (0, 128, 128), (0, 255, 255)
HIGH_CONTRAST_SCHEME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "high_contrast_inverse.conf")


def linear(channel):
    c = channel / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = rgb
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    dark, light = sorted((luminance(a), luminance(b)))
    return (light + 0.05) / (dark + 0.05)


def shade_of(rgb):
    return tuple(channel >> 4 for channel in rgb)


def measure(image, box, inset=2, right_half=False, caret=False, depth=4):
    """(background, text, strongest, ratio) of a box of the screen.

    The background is the box's most common colour, counted in shades (a picture's gradient under
    large type would otherwise split it and let the text's one colour win). Pixels are ranked by
    their contrast with it: the text colour is the one `depth` pixels down, so a stray pixel does not
    decide; `strongest` is the top. A caret (a line through the whole box, in a field that has the
    focus) is not text; nor is a button's picture (`right_half`: the caption's end, right of the
    centre).
    """
    x, y, w, h = box
    left = x + (w // 2 if right_half else inset)
    crop = image.crop((left, y + inset, x + w - inset, y + h - inset)).convert("RGB")
    width, height = crop.size
    pixels = list(crop.getdata())
    shade = Counter(shade_of(p) for p in pixels).most_common(1)[0][0]
    background = Counter(p for p in pixels if shade_of(p) == shade).most_common(1)[0][0]
    if caret:
        lines = {c for c in range(width)
                 if sum(pixels[r * width + c] != background for r in range(height)) >= 0.9 * height}
        pixels = [p for i, p in enumerate(pixels) if i % width not in lines]
    ranked = sorted(Counter(pixels).items(), key=lambda item: contrast(item[0], background), reverse=True)
    seen = 0
    for colour, count in ranked:
        seen += count
        if seen >= depth:
            break
    return background, colour, ranked[0][0], contrast(colour, background)


def exactly(colour, on=None):
    """The layout's colour as it is drawn: the strongest pixel is that colour, give or take what
    anti-aliasing leaves of thin strokes (on exactly that background)."""
    def check(strongest, text, background):
        return max(abs(a - b) for a, b in zip(strongest, colour)) <= 12 and (on is None or background == on)
    check.what = f"{hex_colour(colour)}" + (f" on {hex_colour(on)}" if on else "")
    return check


def hued(name):
    """A variant of the layout's colour keeps its hue: that channel leads the text colour."""
    channel = {"red": 0, "blue": 2}[name]

    def check(strongest, text, background):
        return text[channel] >= max(v for i, v in enumerate(text) if i != channel) + 60
    check.what = name
    return check


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def clip(box, frame):
    x, y, w, h = box
    fx, fy, fw, fh = frame
    left, top = max(x, fx), max(y, fy)
    return left, top, min(x + w, fx + fw) - left, min(y + h, fy + fh) - top


def hex_colour(rgb):
    return "#%02X%02X%02X" % rgb


class Screen:
    """The program's controls on one X display, found by role and name among those showing."""

    def __init__(self, session, pid):
        self.x, self.ui = session, Accessible(pid)

    def showing(self, accessible):
        return accessible is not None and accessible.getState().contains(pyatspi.STATE_SHOWING)

    def find(self, role, name=None, inside=None, test=None):
        root = inside or self.ui.app()
        if root is None:
            return None
        return pyatspi.findDescendant(root, lambda a: a is not None and a.getRoleName() == role
                                      and (name is None or a.name == name) and (test is None or test(a.name))
                                      and self.showing(a))

    def all(self, role, inside):
        return [a for a in pyatspi.findAllDescendants(inside, lambda a: a is not None and a.getRoleName() == role)
                if self.showing(a) and extents(a)[2] > 0 and a.name]

    def wait(self, role, name=None, test=None, timeout=20):
        return wait_for(lambda: self.find(role, name, test=test), timeout=timeout,
                        what=f"a {role} {name or ''} on the screen")

    def click(self, accessible):
        x, y, w, h = extents(accessible)
        self.x.xdotool("mousemove", x + w // 2, y + h // 2, "click", 1)


class ContrastTest(unittest.TestCase):
    # One display and one accessibility bus for every theme: the bindings keep the bus they first met.
    @classmethod
    def setUpClass(cls):
        cls.session = harness.XSession(dbus=True).__enter__()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.session.env["DBUS_SESSION_BUS_ADDRESS"]

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        self.rows, self.problems = [], []

    # --- measuring ---------------------------------------------------------------------------------
    def shot(self, x, name, boxes):
        """A screenshot once every box shows something drawn in it, or the last one taken: a text in
        the colour of its background never shows, and is measured as it is."""
        def take():
            return Image.open(x.screenshot(f"contrast-{self.theme}-{name}")).convert("RGB")

        def painted():
            image = take()
            inked = all(len(set(image.crop((bx, by, bx + bw, by + bh)).getdata())) > 1 for bx, by, bw, bh in boxes)
            return image if inked else None
        try:
            return wait_for(painted, timeout=10, what=f"{name} painted")
        except AssertionError:
            return take()

    def check(self, image, window, item, box, expect=None, fixed=False, **how):
        background, text, strongest, ratio = measure(image, box, **how)
        self.rows.append((window, item, background, text, ratio, fixed))
        if ratio < READABLE and not fixed:
            self.problems.append(f"{window} / {item}: {ratio:.2f}:1, "
                                 f"{hex_colour(text)} on {hex_colour(background)}")
        if expect and not expect(strongest, text, background):
            self.problems.append(f"{window} / {item}: {hex_colour(strongest)} ({hex_colour(text)}) on "
                                 f"{hex_colour(background)}, expected {expect.what}")

    def report(self):
        lines = ["| window | text | background | text colour | contrast |", "|---|---|---|---|---|"]
        for window, item, background, text, ratio, fixed in self.rows:
            note = " (fixed colours)" if fixed else ""
            lines.append(f"| {window} | {item.splitlines()[0][:24]} | {hex_colour(background)} | "
                         f"{hex_colour(text)} | {ratio:.2f}{note} |")
        os.makedirs(harness.ARTIFACTS, exist_ok=True)
        with open(os.path.join(harness.ARTIFACTS, f"contrast-{self.theme}.md"), "w") as f:
            f.write("\n".join(lines) + "\n")
        print(f"\n{self.theme}:\n" + "\n".join(lines), file=sys.stderr)

    # --- the windows, in the order a person meets them ---------------------------------------------
    def splash(self, x, folder, env):
        """Starts the program with the start-up lock held, so the splash stays while it is measured."""
        holder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        holder.bind(f"\0SingleInstanceProgramHMutex/{os.getuid()}/{x.display}")
        try:
            proc = x.start_tavrin(folder, env=env)
            window = wait_for(lambda: x.windows(pid=proc.pid), what="the splash")[0]
            sx, sy, _, _ = x.geometry(window)
            # Unscaled screen pixels; each box lies inside its label and inside its shape.
            labels = [("Label1 loading", (128, 216, 200, 22), exactly(BLUE), False),
                      ("Label2 title", (122, 99, 100, 30), exactly(WHITE, on=RED), True),
                      ("Label5 version", (166, 154, 100, 18), exactly(AQUA, on=RED), True),
                      ("Label3 credit", (322, 322, 150, 16), exactly(WHITE, on=TEAL), True),
                      ("Label4 contact", (346, 346, 200, 36), exactly(AQUA, on=TEAL), True)]
            boxes = [(sx + bx, sy + by, bw, bh) for _, (bx, by, bw, bh), _, _ in labels]
            image = self.shot(x, "splash", boxes)
            for (item, _, expect, fixed), box in zip(labels, boxes):
                self.check(image, "splash", item, box, expect, fixed=fixed, inset=0)
            return proc
        finally:
            holder.close()

    def main_window(self, screen, light):
        x = screen.x
        page = screen.wait("panel", "長度")
        wait_for(lambda: screen.ui.text("公尺(m)") == "1", timeout=30, what="the first page's values")
        x.type_text("25")  # into the first field, which has the focus: it and its label are red
        wait_for(lambda: screen.ui.text("公分(厘米cm)") == "2500", what="the page converted")
        labels, fields = screen.all("label", page), screen.all("text", page)
        tabs = screen.all("page tab", screen.ui.app())
        buttons = [screen.find("push button", name) for name in ("設定", "小算盤", "離開")]
        image = self.shot(x, "main", [extents(a) for a in labels + fields + tabs])
        for label in labels:
            focused = label.name == "公尺(m)"
            expect = hued("red") if focused else exactly(BLACK) if light else None
            self.check(image, "main", f"label {label.name}", extents(label), expect)
        for field in fields:
            focused = field.name == "公尺(m)"
            expect = hued("red") if focused else exactly(BLUE, on=WHITE) if light else hued("blue")
            self.check(image, "main", f"field {field.name}", extents(field), expect, inset=3, caret=focused)
        for tab in tabs:
            self.check(image, "main", f"tab {tab.name}", extents(tab), inset=4)
        for button in buttons:
            self.check(image, "main", f"button {button.name}", extents(button), right_half=True)

    def about(self, screen):
        x = screen.x
        screen.ui.press("關於...")
        dialog = screen.wait("dialog", "關於...")
        labels = screen.all("label", dialog)
        close = screen.find("push button", "退  出", inside=dialog)
        image = self.shot(x, "about", [extents(a) for a in labels])
        # The picture under them is the program's own, whatever the desktop.
        colours = {"Tavrin": hued("red"), "版本 1.0.0": exactly(BLUE),
                   "Tavrin: units of measure, converted as you type": exactly(PURPLE)}
        for label in labels:
            self.check(image, "About", f"label {label.name}", extents(label),
                       colours.get(label.name, exactly(YELLOW)))
        self.close_help_window(screen, image, "About", "關於...", close)

    def settings(self, screen, light):
        x = screen.x
        screen.ui.press("設定")
        screen.wait("push button", "確 定")
        quantity = screen.find("label", "長度")
        items = screen.all("list item", screen.find("list", "量別"))
        grid = screen.find("table", "單位")
        cells = screen.all("table column header", grid) + screen.all("table cell", grid)
        buttons = [screen.find("push button", name)
                   for name in ("載入預設值", "確 定", "取 消", "設定說明", "小算盤")]
        image = self.shot(x, "settings", [extents(quantity)] + [extents(a) for a in items + cells])
        self.check(image, "settings", "LabelQt 長度", extents(quantity),
                   exactly(BLUE, on=WHITE) if light else hued("blue"))
        for item in items:
            self.check(image, "settings", f"list {item.name}", extents(item), inset=1)
        for cell in cells:
            self.check(image, "settings", f"grid {cell.name}", clip(extents(cell), extents(grid)))
        for button in buttons:
            self.check(image, "settings", f"button {button.name}", extents(button),
                       right_half=button.name in ("設定說明", "小算盤"))

        # The hint of a unit button, as a tool tip.
        bx, by, bw, bh = extents(screen.find("push button", "加入一個單位"))
        x.xdotool("mousemove", bx + bw // 2, by + bh // 2)
        tip = screen.wait("tool tip", test=lambda name: name.startswith("加入一個單位"))
        image = self.shot(x, "settings-hint", [extents(tip)])
        self.check(image, "settings", "hint 加入一個單位", extents(tip))
        x.xdotool("mousemove", 0, 0)

    def help(self, screen, light):
        x = screen.x
        screen.ui.press("設定說明")
        dialog = screen.wait("dialog", "設定說明")
        memo = screen.find("text", "設定說明", inside=dialog)
        close = screen.find("push button", "退  出", inside=dialog)
        # The text below the button, which stands in front of it.
        mx, my, mw, mh = extents(memo)
        _, cy, _, ch = extents(close)
        text = (mx, cy + ch, mw, my + mh - cy - ch)
        image = self.shot(x, "help", [text])
        self.check(image, "help", "MemoHelp", text, exactly(BLUE, on=WHITE) if light else hued("blue"))
        self.close_help_window(screen, image, "help", "設定說明", close)

    def close_help_window(self, screen, image, window, title, close):
        """The one button of the help window, in either role: measured, then pressed."""
        self.check(image, window, "button 退  出", extents(close))
        screen.ui.press(close.name)
        wait_for(lambda: screen.find("dialog", title) is None, what=f"the {window} window to close")

    def unit_editor(self, screen, light):
        x = screen.x
        screen.click(screen.find("table cell", "公尺(m)"))
        x.key("Return")
        dialog = screen.wait("dialog", test=lambda name: name.endswith("設定修正"))
        x.key("End")  # the first field keeps the focus, with nothing selected
        labels, fields = screen.all("label", dialog), screen.all("text", dialog)
        buttons = screen.all("push button", dialog)
        image = self.shot(x, "unit-editor", [extents(a) for a in labels + fields])
        for label in labels:
            if label.name.startswith("按'Esc'"):
                expect = hued("red")
            elif label.name == "請更正各項設定":
                expect = exactly(BLUE) if light else hued("blue")
            else:
                expect = exactly(BLACK) if light else None
            self.check(image, "unit editor", f"label {label.name}", extents(label), expect)
        for field in fields:
            self.check(image, "unit editor", f"field {field.name}", extents(field), inset=3, caret=True)
        for button in buttons:
            self.check(image, "unit editor", f"button {button.name}", extents(button))
        self.assertIn("按'Esc'鍵放棄輸入", [label.name for label in labels])

        # An empty unit name is refused with a message box.
        x.key("ctrl+a", "BackSpace")
        wait_for(lambda: screen.ui.text("單位名稱:") == "", what="the unit name cleared")
        screen.ui.press("確  定")
        box = screen.wait("alert", "Tavrin")
        text = screen.find("label", inside=box)
        ok = screen.find("push button", inside=box)
        image = self.shot(x, "message-box", [extents(text)])
        self.check(image, "message box", f"label {text.name}", extents(text))
        self.check(image, "message box", f"button {ok.name}", extents(ok), right_half=True)

    # --- one run per theme ---------------------------------------------------------------------------
    def run_theme(self, theme, env, light=False):
        self.theme = theme
        x = self.session
        with harness.TempDir() as folder:
            env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            proc = self.splash(x, folder, env)
            try:
                x.wait_window("Tavrin", pid=proc.pid, timeout=40)
                screen = Screen(x, proc.pid)
                self.main_window(screen, light)
                self.about(screen)
                self.settings(screen, light)
                self.help(screen, light)
                self.unit_editor(screen, light)
            finally:
                proc.terminate()
                proc.wait(timeout=20)
        self.report()
        self.assertEqual(self.problems, [])

    def test_light(self):
        # Qt's own palette, as on a desktop that sets none.
        self.run_theme("light", {"QT_QPA_PLATFORMTHEME": "", "GTK_THEME": ""}, light=True)

    def test_dark(self):
        self.run_theme("dark", {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"})

    def test_high_contrast(self):
        # Qt 6.4 takes only a light or a dark palette from GTK, so a high-contrast one comes from
        # the Qt configuration tool's colour scheme: white on black, as an inverse high-contrast theme.
        with tempfile.TemporaryDirectory(prefix="tavrin-qt6ct-") as config:
            os.makedirs(os.path.join(config, "qt6ct"))
            with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
                f.write("[Appearance]\ncustom_palette=true\n"
                        f"color_scheme_path={HIGH_CONTRAST_SCHEME}\nstyle=Fusion\n")
            self.run_theme("high-contrast", {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config,
                                             "GTK_THEME": ""})


if __name__ == "__main__":
    unittest.main()
