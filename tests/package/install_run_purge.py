#!/usr/bin/python3
"""The built Debian package on this machine: installs, runs from /usr/bin, validates, purges clean.

Usage: install_run_purge.py path/to/tavrin_VERSION_ARCH.deb   (as root, or with sudo)
Whatever the installation pulls in is purged with the package, so the machine ends as it began.
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from a11y import Accessible  # noqa: E402
from harness import wait_for  # noqa: E402

DEB = ""
SUDO = [] if os.geteuid() == 0 else ["sudo"]
APT = SUDO + ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
DESKTOP = "/usr/share/applications/io.github.tavrin.Tavrin.desktop"
METAINFO = "/usr/share/metainfo/io.github.tavrin.Tavrin.metainfo.xml"
UNIT_FILE_SIZE = 4776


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
        for path in (DESKTOP, METAINFO, "/usr/share/man/man1/tavrin.1.gz",
                     "/usr/share/icons/hicolor/scalable/apps/io.github.tavrin.Tavrin.svg"):
            self.assertIn(path, self.files)

        r = run(["desktop-file-validate", DESKTOP])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        r = run(["appstreamcli", "validate", "--no-net", METAINFO])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

        self.run_installed_program()

        self.purge()
        self.assertFalse(installed("tavrin"))
        left = [f for f in self.files
                if os.path.lexists(f) and not (os.path.isdir(f) and owned_by_another_package(f))]
        self.assertEqual(left, [], "files of the package are left after the purge")

    def run_installed_program(self):
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            proc = x.start(["/usr/bin/tavrin"], cwd=folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            unit_file = os.path.join(folder, "Unit.Txt")
            wait_for(lambda: os.path.exists(unit_file) and os.path.getsize(unit_file) == UNIT_FILE_SIZE,
                     timeout=30, what="Unit.Txt with the built-in table")
            self.assertTrue(harness.read_bytes(unit_file).startswith("長度,公尺(m),1,0,9.99999E99,0\r\n".encode("cp950")))

            window = x.wait_window("Tavrin", pid=proc.pid)
            wait_for(lambda: x.active_window() == window, what="the main window to be active")
            ui = Accessible(proc.pid)
            wait_for(lambda: ui.text("公釐(毫米mm)") == "1000", timeout=30, what="the first page's values")
            self.assertEqual(len(ui.findall("radio button")), 14)
            x.type_text("25")
            wait_for(lambda: ui.text("公釐(毫米mm)") == "25000", what="25 m in millimetres")
            x.screenshot("installed_package")

            ui.press("離開")
            self.assertEqual(proc.wait(timeout=20), 0)


if __name__ == "__main__":
    DEB = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
    unittest.main()
