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
# An edited table, as an earlier menu entry would have left it in the home folder.
EARLIER_TABLE = "長度,公尺(m),1,0,9.99999E99,0\r\n長度,台尺,3.3,0,9.99999E99,0\r\n".encode("cp950")


class LauncherTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tavrin-launch-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)
        self.started_in = os.path.join(self.root, "launcher's folder")
        os.mkdir(self.started_in)

    def launch(self, **env):
        """Runs the launcher as a desktop would; returns the stand-in's report. None in env unsets."""
        report = os.path.join(self.root, "report.json")
        if os.path.exists(report):
            os.remove(report)
        full = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home, "TAVRIN_REPORT": report}
        full.update(env)
        full = {k: v for k, v in full.items() if v is not None}
        proc = subprocess.run(["/bin/sh", LAUNCHER], cwd=self.started_in, env=full, capture_output=True,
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
        with open(earlier, "wb") as f:
            f.write(EARLIER_TABLE)
        os.chmod(earlier, 0o640)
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
        proc = subprocess.Popen(["/bin/sh", LAUNCHER], cwd=self.started_in, env=env)
        self.assertEqual(proc.wait(timeout=60), 0)
        with open(report_path) as f:
            report = json.load(f)
        # The launcher became the program: a dock that follows the process it started finds the window.
        self.assertEqual(report["pid"], proc.pid)
        self.assertEqual(report["argv"], [])
        self.assertEqual(report["env"]["XDG_ACTIVATION_TOKEN"], "wl-token-1")
        self.assertEqual(report["env"]["DESKTOP_STARTUP_ID"], "menu-1-host-tavrin-0_TIME1234")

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
