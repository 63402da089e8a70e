#!/usr/bin/python3
"""The built Debian package on this machine: installs, runs from /usr/bin and from its menu entry
(on X11 and on Wayland), validates, purges clean.

Usage: install_run_purge.py path/to/tavrin_VERSION_ARCH.deb   (as root, or with sudo)
Whatever the installation pulls in is purged with the package, so the machine ends as it began.
"""
import configparser
import gzip
import os
import queue
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from a11y import Accessible  # noqa: E402
from harness import wait_for  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402

DEB = ""
SUDO = [] if os.geteuid() == 0 else ["sudo"]
APT = SUDO + ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
DESKTOP = "/usr/share/applications/io.github.tavrin.Tavrin.desktop"
METAINFO = "/usr/share/metainfo/io.github.tavrin.Tavrin.metainfo.xml"
UNIT_FILE_SIZE = 4776
HERE = os.path.dirname(os.path.abspath(__file__))
# A table of one quantity, as the menu entry of an earlier version left it in the home folder.
EARLIER_TABLE = "長度,公尺(m),1,0,9.99999E99,0\r\n長度,台尺,3.3,0,9.99999E99,0\r\n".encode("cp950")


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def installed(package):
    r = run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", package])
    return r.returncode == 0 and r.stdout.startswith("ii")


def packages_an_install_adds(deb):
    """The packages `apt-get install` of the .deb would add, from apt's own dry run.

    Upgrades ("Inst name [old] (new ...)") are left out: they were on the machine before.
    """
    r = run(["apt-get", "-s", "install", deb], env=APT_ENV)
    if r.returncode != 0:
        raise AssertionError(f"apt-get cannot install {deb}:\n{r.stdout}{r.stderr}")
    return [words[1] for words in map(str.split, r.stdout.splitlines())
            if len(words) > 2 and words[0] == "Inst" and not words[2].startswith("[")]


def owned_by_another_package(path):
    return run(["dpkg-query", "-S", path]).returncode == 0


def desktop_entry():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(DESKTOP, encoding="utf-8")
    return entry["Desktop Entry"]


def wait_exit(pid, timeout, what):
    """The exit code of a child process of this one that ends within `timeout` seconds."""
    ended = []

    def reaped():
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            ended.append(os.waitstatus_to_exitcode(status))
        return done

    wait_for(reaped, timeout=timeout, what=what)
    return ended[0]


def end_process(pid):
    """Ends a program a launch started, if it still runs (a test that failed half-way)."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        wait_exit(pid, 10, "the program to end")
    except ChildProcessError:
        pass  # another process's child, reaped there


class StartupMessages:
    """The start-up notification messages sent to an X display's root window, where launchers and
    their busy cursors read them."""

    def __init__(self, display_name):
        from Xlib import X, display
        self._x = X
        self._display = display.Display(display_name)
        self._begin = self._display.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self._more = self._display.intern_atom("_NET_STARTUP_INFO")
        self._display.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self._display.sync()
        self._pieces = {}
        self.messages = []

    def close(self):
        self._display.close()

    def read(self):
        while self._display.pending_events():
            event = self._display.next_event()
            if event.type != self._x.ClientMessage or event.client_type not in (self._begin, self._more):
                continue
            # A message comes 20 bytes at a time, from its first piece to its NUL.
            text = (b"" if event.client_type == self._begin else self._pieces.get(event.window.id, b"")) + \
                bytes(bytearray(event.data[1]))
            if b"\0" in text:
                self.messages.append(text.split(b"\0", 1)[0].decode("utf-8", "replace"))
                self._pieces.pop(event.window.id, None)
            else:
                self._pieces[event.window.id] = text
        return self.messages

    def removed(self, startup_id):
        """Whether the start-up `startup_id` was ended (its busy cursor taken down)."""
        return any(message.startswith("remove:") and _startup_id(message) == startup_id for message in self.read())


def _startup_id(message):
    """The ID= of a start-up notification message (the ids here have no blanks or quotes of their own)."""
    return message.split("ID=", 1)[1].split(" ", 1)[0].strip('"') if "ID=" in message else ""


def x11_menu_launch(session, startup_id, env):
    """Starts the menu entry as a launcher on X11 does: through GIO, with a start-up id for the program
    to end its launch with. Returns the pid of the process it started (a child of this one)."""
    from gi.repository import Gio, GLib

    class Launcher(Gio.AppLaunchContext):
        def do_get_startup_notify_id(self, _info, _files):
            return startup_id

    context = Launcher()
    for name, value in session.env.items():
        context.setenv(name, value)
    for name, value in env.items():
        if value is None:
            context.unsetenv(name)
        else:
            context.setenv(name, value)
    pids = []
    Gio.DesktopAppInfo.new_from_filename(DESKTOP).launch_uris_as_manager(
        [], context, GLib.SpawnFlags.SEARCH_PATH | GLib.SpawnFlags.DO_NOT_REAP_CHILD, None, None,
        lambda _info, pid, _data: pids.append(pid), None)
    return pids[0]


class Menu:
    """A desktop's menu on Wayland (launcher.py): its window, and the programs it starts."""

    def __init__(self, session, env):
        self.proc = session.start(["/usr/bin/python3", os.path.join(HERE, "launcher.py"), DESKTOP],
                                  env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line.split()) for line in self.proc.stdout],
                         daemon=True).start()
        self.active = False
        self.keys = 0
        self.started = []
        self.ended = {}

    def _read(self):
        while not self.lines.empty():
            word, *rest = self.lines.get() or [""]
            if word in ("active", "inactive"):
                self.active = word == "active"
            elif word == "key":
                self.keys += 1
            elif word == "launched":
                self.started.append(int(rest[0]))
            elif word == "ended":
                self.ended[int(rest[0])] = int(rest[1])

    def is_active(self):
        self._read()
        return self.active

    def keys_seen(self):
        self._read()
        return self.keys

    def launch(self):
        """Starts the entry with a token tied to the last key this window got; returns the new pid."""
        count = len(self.started)
        self.proc.stdin.write("launch\n")
        self.proc.stdin.flush()
        wait_for(lambda: self._read() or len(self.started) > count, timeout=30, what="the menu to start it")
        return self.started[-1]

    def exit_code(self, pid, timeout):
        wait_for(lambda: self._read() or pid in self.ended, timeout=timeout, what=f"process {pid} to end")
        return self.ended[pid]


class InstalledPackageTest(unittest.TestCase):
    def setUp(self):
        if not DEB:
            self.fail("give the .deb to test")
        if installed("tavrin"):
            self.fail("tavrin is installed already; this test must start without it")
        self.added = packages_an_install_adds(DEB)
        self.assertIn("tavrin", self.added)
        self.addCleanup(self.purge)
        r = run(APT + ["install", DEB], env=APT_ENV)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.files = run(["dpkg-query", "-L", "tavrin"], check=True).stdout.split("\n")
        self.files = [f for f in self.files if f and f != "/."]

    def purge(self):
        left = [p for p in self.added if installed(p)]
        if not left:
            return
        r = run(APT + ["purge"] + left, env=APT_ENV)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_install_run_purge(self):
        self.assertIn("/usr/bin/tavrin", self.files)
        self.assertIn(desktop_entry()["Exec"], self.files)
        for path in (DESKTOP, METAINFO, "/usr/share/man/man1/tavrin.1.gz",
                     "/usr/share/icons/hicolor/scalable/apps/io.github.tavrin.Tavrin.svg"):
            self.assertIn(path, self.files)
        # The manual names the launcher where it was installed.
        with gzip.open("/usr/share/man/man1/tavrin.1.gz", "rt", encoding="utf-8") as f:
            self.assertIn(desktop_entry()["Exec"], f.read().replace("\\%", ""))

        r = run(["desktop-file-validate", DESKTOP])
        self.assertTrue(r.returncode == 0 or r.stdout + r.stderr)
        problems = (r.stdout + r.stderr).splitlines()
        # SingleMainWindow came with the entry format 1.5, which Debian 12's validator (0.26) predates.
        validator = run(["dpkg-query", "-W", "-f=${Version}", "desktop-file-utils"]).stdout
        if run(["dpkg", "--compare-versions", validator, "lt", "0.27"]).returncode == 0:
            problems = [p for p in problems if 'contains key "SingleMainWindow" in group "Desktop Entry"' not in p]
        self.assertEqual(problems, [], r.stdout + r.stderr)

        r = run(["appstreamcli", "validate", "--no-net", METAINFO])
        problems = [line for line in r.stdout.splitlines() if line.startswith(("E:", "W:"))]
        self.assertTrue(r.returncode == 0 or problems, r.stdout + r.stderr)
        # AppStream 1.0 asks for a home page, and the project has no web site to give.
        self.assertEqual([p for p in problems if not p.endswith(": url-homepage-missing")], [], r.stdout)

        self.check_qt_pin()
        # One session bus for both displays, as one user's desktop has: a process finds the
        # accessibility bus only once.
        with WaylandSession() as wayland, harness.XSession() as x:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"] = \
                wayland.env["DBUS_SESSION_BUS_ADDRESS"]
            self.run_installed_program(x)
            with self.subTest("from the menu on X11"):
                self.launch_from_menu_on_x11(x)
            with self.subTest("from the menu on Wayland"):
                self.launch_from_menu_on_wayland(wayland)

        self.purge()
        self.assertFalse(installed("tavrin"))
        left = [f for f in self.files
                if os.path.lexists(f) and not (os.path.isdir(f) and owned_by_another_package(f))]
        self.assertEqual(left, [], "files of the package are left after the purge")

    def check_qt_pin(self):
        """The package holds to the Qt it was built with, by the ABI the installed Qt core provides."""
        depends = run(["dpkg-query", "-W", "-f=${Depends}", "tavrin"], check=True).stdout
        pins = [d.strip() for d in depends.split(",") if d.strip().startswith(("qt6-base-abi ", "qt6-base-private-abi "))]
        self.assertEqual(len(pins), 1, depends)
        owner = run(["dpkg-query", "-S", "*/libQt6Core.so.6"], check=True).stdout.split(":")[0]
        provides = run(["dpkg-query", "-W", "-f=${Provides}", owner], check=True).stdout
        self.assertIn(pins[0], [p.strip() for p in provides.split(",")])

    def run_installed_program(self, x):
        with harness.TempDir() as folder:
            proc = x.start(["/usr/bin/tavrin"], cwd=folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            unit_file = os.path.join(folder, "Unit.Txt")
            wait_for(lambda: os.path.exists(unit_file) and os.path.getsize(unit_file) == UNIT_FILE_SIZE,
                     timeout=30, what="Unit.Txt with the built-in table")
            self.assertTrue(harness.read_bytes(unit_file).startswith("長度,公尺(m),1,0,9.99999E99,0\r\n".encode("cp950")))

            window = x.wait_window("Tavrin", pid=proc.pid)
            wait_for(lambda: x.active_window() == window, what="the main window to be active")
            ui = Accessible(proc.pid)
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", timeout=30, what="the first page's values")
            self.assertEqual(len(ui.findall("page tab")), 14)
            x.type_text("25")
            wait_for(lambda: ui.text("公釐(毫米mm)") == "25000", what="25 m in millimetres")
            x.screenshot("installed_package")

            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)

    def launch_from_menu_on_x11(self, x):
        entry = desktop_entry()
        self.assertEqual(entry.get("StartupNotify"), "true")
        with harness.TempDir() as home:
            earlier = os.path.join(home, "Unit.Txt")
            with open(earlier, "wb") as f:
                f.write(EARLIER_TABLE)
            env = {"HOME": home, "XDG_DATA_HOME": None, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
            startup = StartupMessages(x.display)
            first_id = f"menu-{os.getpid()}-1_TIME{int(time.time())}"
            pid = x11_menu_launch(x, first_id, env)
            try:
                # The launcher's busy cursor goes once the program shows itself.
                wait_for(lambda: startup.removed(first_id), timeout=30,
                         what="the launch's start-up notification to end")
                window = x.wait_window("Tavrin", pid=pid, timeout=30)
                # Docks match the window to the entry by its class.
                self.assertIn(f'"{entry.get("StartupWMClass")}"', x.xprop(window, "WM_CLASS"))

                # The table the earlier entry left at home came along into a folder of its own.
                folder = os.path.join(home, ".local", "share", "tavrin")
                self.assertEqual(os.readlink(f"/proc/{pid}/cwd"), folder)
                ui = Accessible(pid)
                wait_for(lambda: ui.text("台尺") == "3.3", timeout=30, what="the carried-over table's page")
                self.assertEqual(len(ui.findall("page tab")), 1)
                for path in (earlier, os.path.join(folder, "Unit.Txt")):
                    self.assertEqual(harness.read_bytes(path), EARLIER_TABLE, path)

                # A second launch hands over to the running copy, and ends its own launch too.
                second_id = f"menu-{os.getpid()}-2_TIME{int(time.time())}"
                second = x11_menu_launch(x, second_id, env)
                try:
                    self.assertEqual(wait_exit(second, 30, "the second copy to end"), 0)
                finally:
                    end_process(second)
                wait_for(lambda: startup.removed(second_id), timeout=10,
                         what="the second launch's start-up notification to end")
                self.assertEqual(x.windows(name="Tavrin"), [window])

                ui.press("離開")
                self.assertEqual(wait_exit(pid, 20, "the program to end"), 0)
            finally:
                end_process(pid)
                startup.close()

    def launch_from_menu_on_wayland(self, session):
        with harness.TempDir() as home:
            env = {"HOME": home, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
            first_menu = self.open_menu(session, env)
            pid = first_menu.launch()
            second = None
            try:
                ui = Accessible(pid)
                wait_for(lambda: ui.active_window() == "Tavrin", timeout=60, what="the program in front")

                # Another window in front, whose key gives the next launch its token, as a menu's would.
                second_menu = self.open_menu(session, env)
                wait_for(lambda: ui.active_window() is None, what="the program behind the menu")
                second = second_menu.launch()
                self.assertEqual(second_menu.exit_code(second, 60), 0)
                wait_for(lambda: ui.active_window() == "Tavrin", timeout=30,
                         what="the running copy to come forward")
                wait_for(lambda: not second_menu.is_active(), what="the menu to lose the focus")
                session.screenshot("installed_package_wayland_menu")

                ui.press("離開")
                self.assertEqual(first_menu.exit_code(pid, 20), 0)
            finally:
                for started in (pid, second):
                    if started:
                        end_process(started)

    def open_menu(self, session, env):
        menu = Menu(session, env)
        self.addCleanup(menu.proc.stdin.close)
        # The seat's keyboard comes into being with its first key, which may reach no window; GTK
        # counts its window active only once it has the keyboard.
        wait_for(lambda: session.key("shift") or menu.keys_seen(), timeout=60, interval=0.2,
                 what="a key to reach the menu")
        wait_for(menu.is_active, what="the menu's window to be active")
        return menu


if __name__ == "__main__":
    DEB = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
    unittest.main()
