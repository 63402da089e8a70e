"""The menu entry's launcher: the folder it starts the program in, the table it carries over from the
home folder, and what it hands on to the program.

Usage: test_launcher.py LAUNCHER, a launcher configured to start report_start.py in the program's place.
"""
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

LAUNCHER = ""
# Run as root, the launcher runs as an ordinary user, so that the tests can give files to another.
NOBODY = 65534
AS_USER = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] if os.geteuid() == 0 else []
# An edited table, as an earlier menu entry would have left it in the home folder.
EARLIER_TABLE = "長度,公尺(m),1,0,9.99999E99,0\r\n長度,台尺,3.3,0,9.99999E99,0\r\n".encode("cp950")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class LauncherTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tavrin-launch-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.give(self.root)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)
        self.give(self.home)
        self.started_in = os.path.join(self.root, "launcher's folder")
        os.mkdir(self.started_in)
        self.give(self.started_in)

    def give(self, path):
        """Makes a file the launching user's."""
        if AS_USER:
            os.chown(path, NOBODY, NOBODY, follow_symlinks=False)

    def write(self, path, data, mode=0o644):
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        self.give(path)

    def others(self):
        """A folder of another user's, holding a table of that user's."""
        if not AS_USER:
            self.skipTest("needs root to make another user's files")
        folder = os.path.join(self.root, "another user's")
        os.makedirs(folder, mode=0o755, exist_ok=True)
        with open(os.path.join(folder, "Unit.Txt"), "wb") as f:
            f.write(b"another user's table")
        return folder

    def launch(self, **env):
        """Runs the launcher as a desktop would; returns the stand-in's report. None in env unsets."""
        report = os.path.join(self.root, "report.json")
        if os.path.exists(report):
            os.remove(report)
        full = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home, "TAVRIN_REPORT": report}
        full.update(env)
        full = {k: v for k, v in full.items() if v is not None}
        proc = subprocess.run(AS_USER + ["/bin/sh", LAUNCHER], cwd=self.started_in, env=full, capture_output=True,
                              text=True, timeout=60)
        self.assertEqual((proc.returncode, proc.stderr), (0, ""))
        with open(report) as f:
            return json.load(f)

    def default_folder(self):
        return os.path.join(self.home, ".local", "share", "tavrin")

    def test_starts_the_program_in_a_folder_of_its_own_under_the_data_folder(self):
        data = os.path.join(self.root, "data")
        # XDG_DATA_HOME, and the folder the program should start in; only an absolute path counts.
        cases = [(None, self.default_folder()), ("", self.default_folder()),
                 ("relative/data", self.default_folder()), (data, os.path.join(data, "tavrin"))]
        for given, folder in cases:
            with self.subTest(XDG_DATA_HOME=given):
                shutil.rmtree(os.path.join(self.home, ".local"), ignore_errors=True)
                shutil.rmtree(data, ignore_errors=True)
                report = self.launch(XDG_DATA_HOME=given)
                self.assertEqual(report["cwd"], folder)
                self.assertEqual(os.listdir(folder), [])
                # Made for this user alone, as the data folder itself when it was missing.
                self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
                self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(folder)).st_mode), 0o700)
                # Started again, it finds the folder as it left it.
                self.assertEqual(self.launch(XDG_DATA_HOME=given)["cwd"], folder)

    def test_an_earlier_table_in_the_home_folder_is_copied_once_and_kept(self):
        earlier = os.path.join(self.home, "Unit.Txt")
        self.write(earlier, EARLIER_TABLE, 0o640)
        folder = self.default_folder()

        self.assertEqual(self.launch()["cwd"], folder)
        self.assertEqual(os.listdir(folder), ["Unit.Txt"])
        for path in (earlier, os.path.join(folder, "Unit.Txt")):
            with open(path, "rb") as f:
                self.assertEqual(f.read(), EARLIER_TABLE, path)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(folder, "Unit.Txt")).st_mode), 0o640)

        # Once the folder exists, the home folder's table is never taken again: the folder's own
        # table (or its absence, when the user removed it for the built-in one) stands.
        with open(os.path.join(folder, "Unit.Txt"), "wb") as f:
            f.write(b"edited since")
        self.launch()
        with open(os.path.join(folder, "Unit.Txt"), "rb") as f:
            self.assertEqual(f.read(), b"edited since")
        os.remove(os.path.join(folder, "Unit.Txt"))
        self.launch()
        self.assertEqual(os.listdir(folder), [])
        with open(earlier, "rb") as f:
            self.assertEqual(f.read(), EARLIER_TABLE)

    def test_hands_the_program_the_launchers_token_and_nothing_more(self):
        report_path = os.path.join(self.root, "report.json")
        env = dict(os.environ, HOME=self.home, TAVRIN_REPORT=report_path, XDG_ACTIVATION_TOKEN="wl-token-1",
                   DESKTOP_STARTUP_ID="menu-1-host-tavrin-0_TIME1234")
        proc = subprocess.Popen(AS_USER + ["/bin/sh", LAUNCHER], cwd=self.started_in, env=env)
        self.assertEqual(proc.wait(timeout=60), 0)
        with open(report_path) as f:
            report = json.load(f)
        # The launcher became the program: a dock that follows the process it started finds the window.
        self.assertEqual(report["pid"], proc.pid)
        self.assertEqual(report["argv"], [])
        self.assertEqual(report["env"]["XDG_ACTIVATION_TOKEN"], "wl-token-1")
        self.assertEqual(report["env"]["DESKTOP_STARTUP_ID"], "menu-1-host-tavrin-0_TIME1234")

    def test_a_copy_that_failed_is_tried_again_at_the_next_launch_never_over_a_table(self):
        earlier = os.path.join(self.home, "Unit.Txt")
        folder = self.default_folder()
        table = os.path.join(folder, "Unit.Txt")
        no_links = os.path.join(self.root, "no hard links")
        os.mkdir(no_links)
        with open(os.path.join(no_links, "ln"), "w") as f:
            f.write("#!/bin/sh\necho 'ln: failed to create hard link: Operation not permitted' >&2\nexit 1\n")
        os.chmod(os.path.join(no_links, "ln"), 0o755)

        with self.subTest("a table unreadable at the first launch"):
            self.write(earlier, EARLIER_TABLE, 0o000)
            # Never started in the folder meanwhile: there it would write the built-in table.
            self.assertEqual(self.launch()["cwd"], self.started_in)
            self.assertFalse(os.path.exists(table))
            os.chmod(earlier, 0o640)
            self.assertEqual(self.launch()["cwd"], folder)
            self.assertEqual(os.listdir(folder), ["Unit.Txt"])
            self.assertEqual(read_bytes(table), EARLIER_TABLE)
            self.assertEqual(stat.S_IMODE(os.stat(table).st_mode), 0o640)
            # Once copied, the home folder's table is never taken again.
            self.write(earlier, b"changed at home", 0o640)
            self.launch()
            self.assertEqual(read_bytes(table), EARLIER_TABLE)

        with self.subTest("a table written into the folder before the copy could be made"):
            shutil.rmtree(os.path.join(self.home, ".local"))
            self.write(earlier, EARLIER_TABLE, 0o000)
            self.assertEqual(self.launch()["cwd"], self.started_in)
            self.write(table, b"edited since")
            os.chmod(earlier, 0o640)
            self.assertEqual(self.launch()["cwd"], folder)
            self.assertEqual(read_bytes(table), b"edited since")
            self.assertEqual(os.listdir(folder), ["Unit.Txt"])

        with self.subTest("a data folder without hard links, as on exFAT"):
            shutil.rmtree(os.path.join(self.home, ".local"))
            self.write(earlier, EARLIER_TABLE, 0o640)
            self.assertEqual(self.launch(PATH=no_links + ":" + os.environ.get("PATH", "/usr/bin:/bin"))["cwd"], folder)
            self.assertEqual(read_bytes(table), EARLIER_TABLE)
            self.assertEqual(os.listdir(folder), ["Unit.Txt"])

    def test_follows_no_link_into_another_users_files(self):
        others = self.others()
        share = os.path.join(self.home, ".local", "share")
        folder = self.default_folder()
        earlier = os.path.join(self.home, "Unit.Txt")

        with self.subTest("the home folder's table a link to another user's file"):
            os.symlink(os.path.join(others, "Unit.Txt"), earlier)
            self.give(earlier)
            self.assertEqual(self.launch()["cwd"], folder)
            self.assertEqual(os.listdir(folder), [])
            # Nor is the copy tried again.
            self.assertEqual(self.launch()["cwd"], folder)
            self.assertEqual(os.listdir(folder), [])
            os.remove(earlier)

        # The program then starts where the launcher started it, as without a folder of its own.
        with self.subTest("the folder a link to another user's folder"):
            shutil.rmtree(os.path.join(self.home, ".local"))
            os.makedirs(share)
            for path in (os.path.dirname(share), share):
                self.give(path)
            os.symlink(others, folder)
            self.give(folder)
            self.assertEqual(self.launch()["cwd"], self.started_in)

        with self.subTest("the folder another user's"):
            os.remove(folder)
            os.mkdir(folder, 0o755)
            self.assertEqual(self.launch()["cwd"], self.started_in)

        self.assertEqual(os.listdir(others), ["Unit.Txt"])

    def test_without_a_folder_of_its_own_the_program_starts_where_it_was_started(self):
        blocked = os.path.join(self.root, "not a folder")
        with open(blocked, "w") as f:
            f.write("a file where the data folder should be")
        for env in ({"XDG_DATA_HOME": blocked}, {"HOME": None}, {"HOME": ""}):
            with self.subTest(**env):
                self.assertEqual(self.launch(**env)["cwd"], self.started_in)
        self.assertFalse(os.path.exists(os.path.join(self.home, ".local")))


if __name__ == "__main__":
    LAUNCHER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
    if not LAUNCHER:
        sys.exit("give the configured launcher to test")
    unittest.main(verbosity=2)
