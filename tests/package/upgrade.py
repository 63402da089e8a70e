#!/usr/bin/python3
"""The upgrade from one Debian release to the next: the earlier release's build installed, then the
next release's build taken over it by apt as a release upgrade does, the user's table kept and read.

Usage: upgrade.py EARLIER.deb LATER.deb   (as root, on the later release, without tavrin installed)
The earlier build's dependencies belong to the earlier release, as they do half-way through a release
upgrade: it is unpacked over them. Whatever the test installs is purged at its end.
"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from a11y import Accessible  # noqa: E402
from harness import wait_for  # noqa: E402
from install_run_purge import APT, APT_ENV, EARLIER_TABLE, desktop_entry, installed, run  # noqa: E402

EARLIER = LATER = ""
SOURCES = "/etc/apt/sources.list.d/tavrin-upgrade-test.list"


def version(deb):
    return run(["dpkg-deb", "-f", deb, "Version"], check=True).stdout.strip()


class UpgradeTest(unittest.TestCase):
    def setUp(self):
        if installed("tavrin"):
            self.fail("tavrin is installed already; this test must start without it")
        self.before = set(run(["dpkg-query", "-W", "-f=${Package}\\n"], check=True).stdout.split())
        self.addCleanup(self.restore)
        # The later build in a repository of its own, as the next release's archive holds it.
        self.repo = tempfile.mkdtemp(prefix="tavrin-repo-")
        os.chmod(self.repo, 0o755)
        shutil.copy(LATER, self.repo)
        packages = run(["dpkg-scanpackages", "."], cwd=self.repo, check=True).stdout
        with open(os.path.join(self.repo, "Packages"), "w") as f:
            f.write(packages)
        with open(SOURCES, "w") as f:
            f.write(f"deb [trusted=yes] file:{self.repo} ./\n")
        self.apt_update()

    def apt_update(self):
        r = run(APT + ["update"], env=APT_ENV)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def restore(self):
        if os.path.exists(SOURCES):
            os.remove(SOURCES)
            self.apt_update()
        shutil.rmtree(self.repo, ignore_errors=True)
        added = sorted(set(run(["dpkg-query", "-W", "-f=${Package}\\n"], check=True).stdout.split()) - self.before)
        if added:
            r = run(APT + ["purge"] + added, env=APT_ENV)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_the_next_releases_build_replaces_the_earlier_one_and_the_table_stays(self):
        earlier, later = version(EARLIER), version(LATER)
        self.assertTrue(run(["dpkg", "--compare-versions", later, "gt", earlier]).returncode == 0,
                        f"the later release's build {later} must be newer than the earlier one's {earlier}")

        r = run(["dpkg", "--force-depends", "-i", EARLIER], env=APT_ENV)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with harness.TempDir() as home:
            # The table the earlier build's menu entry left in the folder of its own.
            folder = os.path.join(home, ".local", "share", "tavrin")
            os.makedirs(folder, mode=0o700)
            table = os.path.join(folder, "Unit.Txt")
            with open(table, "wb") as f:
                f.write(EARLIER_TABLE)

            # What a release upgrade runs; the earlier build's dependencies are gone, so apt must either
            # take the later build or remove tavrin (unpacked alone, its other dependencies are missing
            # too: --fix-broken lets apt mend those as well).
            r = run(APT + ["--fix-broken", "full-upgrade"], env=APT_ENV)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertTrue(installed("tavrin"), "apt removed tavrin:\n" + r.stdout)
            self.assertEqual(run(["dpkg-query", "-W", "-f=${Version}", "tavrin"]).stdout, later)
            self.assertEqual(run(["apt-get", "check"]).returncode, 0)
            self.assertEqual(harness.read_bytes(table), EARLIER_TABLE)

            # The later build, started from the menu, works on that table.
            with harness.XSession(dbus=True) as x:
                # The accessibility bus is found through the session bus, by this process too.
                os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
                proc = x.start([desktop_entry()["Exec"]], cwd=home, env={
                    "HOME": home, "XDG_DATA_HOME": "", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
                x.wait_window("Tavrin", pid=proc.pid, timeout=60)
                self.assertEqual(os.readlink(f"/proc/{proc.pid}/cwd"), folder)
                ui = Accessible(proc.pid)
                wait_for(lambda: ui.text("台尺") == "3.3", timeout=30, what="the kept table's page")
                ui.press("離開")
                self.assertEqual(proc.wait(timeout=20), 0)
            self.assertEqual(harness.read_bytes(table), EARLIER_TABLE)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: upgrade.py EARLIER.deb LATER.deb")
    LATER = os.path.abspath(sys.argv.pop(2))
    EARLIER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
