"""The Windows installer under Wine, in a prefix of its own (TAVRIN_GUI_PREFIX): installed silently
and through its pages as a person does, the Start menu shortcut and the program started from it, an
upgrade over an installation, and the uninstaller, silent and through its pages.

The program reads and writes Unit.Txt in its working folder, so what matters most is where that file
lands and that nothing the installer does, short of the user, ever removes or changes it.
"""
import os
import pwd
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import XSession, read_bytes, wait_for  # noqa: E402
from test_wine_e2e import PREFIX, WINE, Wine, active  # noqa: E402

SETUP = os.environ.get("TAVRIN_SETUP", "")
STAGE = os.environ.get("TAVRIN_STAGE", "")
NAME = "Tavrin 單位換算"
SETUP_TITLE = NAME + " 安裝"
UNINSTALL_TITLE = NAME + " 解除安裝"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrin"
NEXT = "下一步(&N) >"
INSTALLED = ["LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "tavrin.exe", "uninstall.exe"]


class Profile:
    """The Windows user's folders in the prefix, as Linux paths, and their Windows names."""

    def __init__(self):
        # Wine names the Windows user after the Linux one.
        self.home = os.path.join(PREFIX, "drive_c", "users", pwd.getpwuid(os.getuid()).pw_name)
        local = os.path.join(self.home, "AppData", "Local")
        self.programs = os.path.join(local, "Programs", "Tavrin")
        self.work = os.path.join(local, "Tavrin")
        self.unit_txt = os.path.join(self.work, "Unit.Txt")
        self.shortcut = os.path.join(self.home, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                     "Programs", NAME + ".lnk")
        # A folder of the user's choosing (the installer takes /D= unquoted, which Wine cannot pass
        # with a blank in it).
        self.chosen = os.path.join(self.home, "Tools", "Tavrin")

    @staticmethod
    def windows(path):
        return "C:\\" + os.path.relpath(path, os.path.join(PREFIX, "drive_c")).replace("/", "\\")

    def files(self):
        """Every file and folder under the user's profile, but the temporary folder (Wine's and
        Windows' place for it): the uninstaller runs from a copy there that a restart removes.
        Nor the per-user programs folder itself: it is Windows' and shared by every per-user
        program, so an installer may create it and an uninstaller leaves it."""
        temp = ("Temp", os.path.join("AppData", "Local", "Temp"))
        shared = os.path.relpath(os.path.dirname(self.programs), self.home)
        found = set()
        for root, dirs, files in os.walk(self.home):
            rel = os.path.relpath(root, self.home)
            if any(rel == t or rel.startswith(t + os.sep) for t in temp):
                continue
            found.update(os.path.normpath(os.path.join(rel, name)) for name in dirs + files)
        found.discard(shared)
        return found

    def remove_leftovers(self, wine):
        """What an earlier, interrupted run may have left; the chosen folder's parent is the user's."""
        for folder in (self.programs, self.work, os.path.dirname(self.chosen)):
            shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.dirname(self.chosen))
        if os.path.exists(self.shortcut):
            os.remove(self.shortcut)
        wine.run(WINE, "reg", "delete", UNINSTALL_KEY, "/f")


def shortcut_fields(path):
    """The target, working folder and icon of a shell link, read from its bytes (MS-SHLLINK)."""
    data = read_bytes(path)
    flags, = struct.unpack_from("<I", data, 0x14)
    at = 0x4C
    if flags & 0x1:  # an item id list
        size, = struct.unpack_from("<H", data, at)
        at += 2 + size
    target = None
    if flags & 0x2:  # link info, with the target's local path in the system's code page
        size, _, _, _, base, _, suffix = struct.unpack_from("<7I", data, at)
        info = data[at:at + size]
        target = (info[base:info.index(b"\0", base)] + info[suffix:info.index(b"\0", suffix)]).decode("latin-1")
        at += size
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "working"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, at)
            at += 2
            width = 2 if flags & 0x80 else 1
            text = data[at:at + count * width].decode("utf-16-le" if width == 2 else "latin-1")
            at += count * width
            strings[name] = text.rstrip("\0")  # Wine counts the terminating NUL
    return target, strings


def close_program(wine):
    """Asks the program to close, as Windows does at log-off (taskkill without /f posts WM_CLOSE to
    its windows), and waits until it has."""
    def closed():
        wine.run(WINE, "taskkill", "/im", "tavrin.exe")
        try:
            return wait_for(lambda: not wine.controls("TForm1", "Tavrin"), timeout=5)
        except AssertionError:
            return False  # asked while its window was still being put up
    wait_for(closed, timeout=60, what="the program closed")


class Wizard:
    """A dialog window of the installer or uninstaller, read back through probe.exe. Pages add a blank
    or a subtitle to the caption; a message box has the same caption but an owner."""

    def __init__(self, session, wine, caption, message_box=False):
        self.session, self.wine, self.caption, self.message_box = session, wine, caption, message_box

    def title(self):
        return next((w.text for w in self.wine.windows() if w.cls == "#32770" and w.visible
                     and w.text.startswith(self.caption) and bool(w.parent) == self.message_box), None)

    def page(self, text, screenshot):
        """Waits until the window shows a control holding that text, then saves a picture of it."""
        def shown():
            title = self.title()
            return title and any(c.visible and text in c.text for c in self.wine.controls("#32770", title))
        try:
            wait_for(shown, timeout=60, what=f"{text!r} in {self.caption!r}")
        finally:
            self.session.screenshot(screenshot)

    def click(self, button=None):
        """Clicks the button of that caption, or the first one, once the window is in front; a click is
        not lost, as a key can be, while a page is still being put up."""
        active(self.session, self.title())
        buttons = [c for c in self.wine.controls("#32770", self.title()) if c.cls == "Button" and c.visible]
        self.wine.click(next(c for c in buttons if button is None or c.text == button))


class Installer(unittest.TestCase):

    def setUp(self):
        if not (SETUP and STAGE):
            raise unittest.SkipTest("TAVRIN_SETUP and TAVRIN_STAGE are not set")
        self.profile = Profile()

    def installed(self, folder):
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def assert_installed_in(self, folder):
        self.assertEqual(self.installed(folder), INSTALLED)
        for name in INSTALLED[:3]:
            self.assertEqual(read_bytes(os.path.join(folder, name)), read_bytes(os.path.join(STAGE, name)), name)
        target, fields = shortcut_fields(self.profile.shortcut)
        self.assertEqual(target, Profile.windows(os.path.join(folder, "tavrin.exe")))
        self.assertEqual(fields["working"], Profile.windows(self.profile.work))
        self.assertEqual(fields["icon"], Profile.windows(os.path.join(folder, "tavrin.exe")))

    def registry(self, wine):
        out = wine.run(WINE, "reg", "query", UNINSTALL_KEY)
        if out.returncode != 0:
            return None
        values = {}
        for line in out.stdout.decode("utf-8", "replace").splitlines():
            parts = line.strip().split("    ")
            if len(parts) == 3:
                values[parts[0]] = parts[2]
        return values

    def start_from_shortcut(self, wine, elsewhere):
        """Opens the shortcut as the Start menu does, from a folder that is not its working one."""
        subprocess.run([WINE, "start", Profile.windows(self.profile.shortcut)], env=wine.env, cwd=elsewhere,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120, check=True)

    def test_silent_install_shortcut_upgrade_and_uninstall(self):
        profile = self.profile
        with XSession() as x, Wine(x, x.dpi) as wine, tempfile.TemporaryDirectory() as elsewhere:
            defaults = wine.probe("defaults")
            profile.remove_leftovers(wine)
            before = profile.files()

            # Installed for this user alone, into a folder of the user's choosing.
            done = wine.run(WINE, SETUP, "/S", "/D=" + Profile.windows(profile.chosen))
            self.assertEqual(done.returncode, 0)
            self.assert_installed_in(profile.chosen)
            self.assertFalse(os.path.exists(profile.programs))
            entry = self.registry(wine)
            self.assertEqual({k: entry.get(k) for k in ("DisplayVersion", "Publisher", "InstallLocation",
                                                         "UninstallString", "DisplayIcon")},
                             {"DisplayVersion": "1.0.0", "Publisher": "The Tavrin developers",
                              "InstallLocation": Profile.windows(profile.chosen),
                              "UninstallString": '"' + Profile.windows(profile.chosen) + '\\uninstall.exe"',
                              "DisplayIcon": '"' + Profile.windows(profile.chosen) + '\\tavrin.exe",0'})

            # Started from the shortcut, the program writes the built-in table into its working folder.
            self.assertFalse(os.path.exists(profile.unit_txt))
            self.start_from_shortcut(wine, elsewhere)
            wait_for(lambda: os.path.exists(profile.unit_txt) and read_bytes(profile.unit_txt) == defaults,
                     timeout=60, what="Unit.Txt written in the working folder")
            self.assertEqual(len(defaults), 4776)
            self.assertEqual(os.listdir(elsewhere), [])
            self.assertNotIn("Unit.Txt", os.listdir(profile.chosen))

            # While it runs, an upgrade would fail half-way on its open program file: it stops first.
            self.assertEqual(wine.run(WINE, SETUP, "/S").returncode, 2)
            self.assert_installed_in(profile.chosen)
            close_program(wine)

            # The user's own table survives an upgrade, which goes where the first installation went.
            changed = "長度,公尺(m),1,0,1E99,0\r\n".encode("cp950")
            with open(profile.unit_txt, "wb") as f:
                f.write(changed)
            self.assertEqual(wine.run(WINE, SETUP, "/S").returncode, 0)
            self.assert_installed_in(profile.chosen)
            self.assertFalse(os.path.exists(profile.programs))
            self.assertEqual(read_bytes(profile.unit_txt), changed)

            # Uninstalled: everything the installer added goes, the user's table stays.
            wine.run(WINE, os.path.join(profile.chosen, "uninstall.exe"), "/S")
            wait_for(lambda: not os.path.exists(profile.chosen), timeout=60, what="the program's folder removed")
            wait_for(lambda: self.registry(wine) is None, timeout=60, what="the uninstall entry removed")
            self.assertEqual(read_bytes(profile.unit_txt), changed)
            added = profile.files() - before
            self.assertEqual(added, {os.path.relpath(p, profile.home) for p in (profile.work, profile.unit_txt)})

    def test_pages_in_chinese_run_the_program_and_uninstall_keeps_the_table(self):
        profile = self.profile
        with XSession() as x, Wine(x, x.dpi) as wine:
            # The pages' font as a Traditional Chinese Windows has it.
            wine.run(WINE, "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", "新細明體", "/t", "REG_SZ",
                     "/d", "AR PL UKai TW", "/f")
            defaults = wine.probe("defaults")
            profile.remove_leftovers(wine)
            before = profile.files()

            wine.start([SETUP], cwd=profile.home)
            setup = Wizard(x, wine, SETUP_TITLE)
            setup.page("只安裝給您自己的帳戶使用，不需要系統管理員權限", "installer-welcome")
            setup.click(NEXT)
            setup.page("授權條款也存放在安裝資料夾的 LICENSE.txt", "installer-license")
            setup.click(NEXT)
            setup.page(Profile.windows(profile.programs), "installer-folder")
            setup.click("安裝(&I)")
            setup.page(f"您的單位表 Unit.Txt 存放在 {Profile.windows(profile.work)}。", "installer-finish")
            # Finished with its box to start the program ticked, as it comes.
            setup.click("完成(&F)")
            wait_for(lambda: os.path.exists(profile.unit_txt) and read_bytes(profile.unit_txt) == defaults,
                     timeout=60, what="Unit.Txt written by the program the last page started")
            self.assert_installed_in(profile.programs)

            # The uninstaller says what it keeps; with the program still running it asks for it to be
            # closed, and goes on when it is.
            wine.start([os.path.join(profile.programs, "uninstall.exe")], cwd=profile.home)
            remove = Wizard(x, wine, UNINSTALL_TITLE)
            remove.page(f"您的單位表 Unit.Txt 會保留在 {Profile.windows(profile.work)}，不會刪除。",
                        "uninstaller-confirm")
            remove.click("解除安裝(&U)")
            running = Wizard(x, wine, UNINSTALL_TITLE, message_box=True)
            running.page("Tavrin 正在執行。請先關閉 Tavrin，然後重試。", "uninstaller-running")
            self.assert_installed_in(profile.programs)
            close_program(wine)
            running.click()  # retry
            remove.page(f"您的單位表 Unit.Txt 仍保留在 {Profile.windows(profile.work)}", "uninstaller-finish")
            remove.click("完成(&F)")
            wait_for(lambda: not remove.title(), what="the uninstaller closed")

            self.assertIsNone(self.registry(wine))
            self.assertEqual(read_bytes(profile.unit_txt), defaults)
            self.assertEqual(profile.files() - before,
                             {os.path.relpath(p, profile.home) for p in (profile.work, profile.unit_txt)})


if __name__ == "__main__":
    unittest.main(verbosity=2)
