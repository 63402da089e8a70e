"""Another user of the machine can neither hold up start-up nor split the one-copy rule, however the
user's home is set up, and a table the program could not read is never written over. The program runs
here as an unprivileged user the test makes, with a home of the test's; the test itself, as root, plays
the other user."""
import os
import pwd
import select
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import TempDir, XSession, wait_for  # noqa: E402

TITLE = "Tavrin"
HERE = os.path.dirname(os.path.abspath(__file__))


class OtherUsersTest(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run the program as another user")
        if not harness.TAVRIN_BIN:
            self.skipTest("TAVRIN_BIN is not set")
        # A user of the test's own, whose home (from the user database, as the program takes it) is a
        # folder of the test's: its own private group, like every user Debian makes.
        self.base = tempfile.mkdtemp(prefix="tavrin-user-")
        self.addCleanup(shutil.rmtree, self.base, ignore_errors=True)
        os.chmod(self.base, 0o755)
        self.home = os.path.join(self.base, "home")
        name = f"tavrin-e2e-{os.getpid()}"
        subprocess.run(["useradd", "--home-dir", self.home, "--no-create-home", "--user-group",
                        "--shell", "/usr/sbin/nologin", name], check=True)
        self.addCleanup(subprocess.run, ["userdel", name], check=False)
        self.nobody = pwd.getpwnam(name)
        self.addCleanup(shutil.rmtree, f"/tmp/tavrin-{self.nobody.pw_uid}", ignore_errors=True)
        self.folder_of_nobody(self.home)
        self.drop = ["setpriv", f"--reuid={self.nobody.pw_uid}", f"--regid={self.nobody.pw_gid}", "--clear-groups"]
        # The checkout may sit where only root can read (a private clone): the accessibility helper that
        # runs as nobody gets a copy of its own.
        scripts = tempfile.mkdtemp(prefix="tavrin-a11y-")
        self.addCleanup(shutil.rmtree, scripts, ignore_errors=True)
        os.chmod(scripts, 0o755)
        for name in ("a11y.py", "harness.py"):
            shutil.copyfile(os.path.join(HERE, name), os.path.join(scripts, name))
            os.chmod(os.path.join(scripts, name), 0o644)
        self.a11y = os.path.join(scripts, "a11y.py")

    def folder_of_nobody(self, path, mode=0o700):
        os.makedirs(path, exist_ok=True)
        os.chown(path, self.nobody.pw_uid, self.nobody.pw_gid)
        os.chmod(path, mode)
        return path

    def start_as_nobody(self, session, cwd, env):
        return session.start(self.drop + [harness.TAVRIN_BIN], cwd=cwd, env=env)

    def accessible_as_nobody(self, session, env):
        """Adds to `env` a session bus of nobody's own, which the program's controls are shown on."""
        bus = session.start(self.drop + ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([bus.stdout], [], [], 20)
        self.assertTrue(ready, "dbus-daemon did not start")
        env.update(DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().strip(), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    def press_as_nobody(self, session, env, pid, name):
        """Presses a button of the program by its accessible name, as the user it runs as."""
        r = subprocess.run(self.drop + ["/usr/bin/python3", "-B", self.a11y, str(pid), name],
                           env=dict(session.env, **env),
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)

    def new_window(self, session, pid, known, timeout=20):
        """A window titled Tavrin of the process that is not among `known`."""
        return wait_for(lambda: next((w for w in session.windows(TITLE, pid=pid) if w not in known), None),
                        timeout=timeout, what="a new window titled Tavrin")

    def test_another_user_can_neither_hold_up_nor_split_start_up(self):
        uid = self.nobody.pw_uid
        # The first copy's runtime folder and the second's: the two meet in the home folder whatever
        # they are given, also where the other user has taken every name in its temporary folder.
        cases = {"without a runtime folder": ("private", None),
                 "one too long for a socket's name": ("long", "long")}
        for case, (first_runtime, second_runtime) in cases.items():
            with self.subTest(case), XSession() as session, TempDir() as base:
                os.chmod(base, 0o755)
                home = self.home
                runtimes = {"private": self.folder_of_nobody(os.path.join(base, "run")),
                            "long": self.folder_of_nobody(os.path.join(base, "r" * 150))}
                temp = os.path.join(base, "tmp")
                os.mkdir(temp)
                os.chmod(temp, 0o1777)
                for n in range(32):
                    os.mkdir(os.path.join(temp, f"tavrin-{uid}" + (f".{n}" if n else "")), 0o700)

                def env_with(runtime):
                    # HOME plays no part: each copy is given another.
                    return {"HOME": self.folder_of_nobody(os.path.join(base, f"home-{runtime}")), "TMPDIR": temp,
                            "XDG_RUNTIME_DIR": runtimes[runtime] if runtime else ""}

                # Names open to every user: the ones the lock and the hand-over were once bound to.
                squatters = []
                for name in ("SingleInstanceProgramHMutex", "TForm1:Tavrin"):
                    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    s.bind(f"\0{name}/{uid}/{session.display}")
                    s.listen(8)
                    squatters.append(s)
                try:
                    first = self.start_as_nobody(session, self.folder_of_nobody(os.path.join(base, "a")),
                                                 env_with(first_runtime))
                    main = session.wait_window(TITLE, pid=first.pid, timeout=30)

                    cover = session.start(["xmessage", "-geometry", "900x700+0+0", "cover"], stderr=subprocess.DEVNULL)
                    wait_for(lambda: session.active_window() not in (None, main), timeout=10,
                             what="another window in front")
                    # The second copy spells the display another way.
                    second_dir = self.folder_of_nobody(os.path.join(base, "b"))
                    second = self.start_as_nobody(session, second_dir,
                                                  dict(env_with(second_runtime), DISPLAY="unix" + session.display))
                    self.assertEqual(second.wait(30), 0)
                    wait_for(lambda: session.active_window() == main, timeout=10, what="the first copy in front")
                    self.assertEqual(os.listdir(second_dir), [])
                    self.assertIsNone(first.poll())
                    cover.terminate()

                    # Root can enter the folder, so it shows the socket's own check: a request from
                    # another user is hung up on without an answer.
                    path = harness.session_name("TForm1:Tavrin", session.display, home)
                    self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode), 0o700)
                    self.assertTrue(stat.S_ISSOCK(os.lstat(path).st_mode))
                    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                        s.settimeout(10)
                        s.connect(path)
                        try:
                            s.sendall(b"raise\n")
                            reply = s.recv(16)
                        except (BrokenPipeError, ConnectionResetError):
                            reply = b""
                    self.assertEqual(reply, b"")
                finally:
                    for s in squatters:
                        s.close()

    def test_every_set_up_of_the_home_gives_one_window(self):
        """Two copies of the user with other environments (another HOME, a runtime folder or none) meet
        whatever the home holds: one window, and the second copy ends with 0."""
        cache = os.path.join(self.home, ".cache")
        uid, gid = self.nobody.pw_uid, self.nobody.pw_gid

        def read_only_home():
            os.chmod(self.home, 0o555)

        def cache_a_file():
            with open(cache, "w") as f:
                f.write("not a folder")
            os.chown(cache, uid, gid)

        def cache_of_the_private_group():
            self.folder_of_nobody(cache, 0o770)

        def cache_a_link():
            os.symlink(self.folder_of_nobody(os.path.join(self.base, "cache-elsewhere")), cache)

        set_ups = {"a home that cannot be written, without .cache": read_only_home,
                   ".cache a file": cache_a_file,
                   ".cache writable by the user's private group": cache_of_the_private_group,
                   ".cache a link": cache_a_link,
                   "nothing more": lambda: None}
        for case, set_up in set_ups.items():
            with self.subTest(case), XSession() as session, TempDir() as base:
                os.chmod(base, 0o755)
                shutil.rmtree(f"/tmp/tavrin-{uid}", ignore_errors=True)
                os.chmod(self.home, 0o700)
                for name in os.listdir(self.home):
                    path = os.path.join(self.home, name)
                    shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
                set_up()
                first = self.start_as_nobody(session, self.folder_of_nobody(os.path.join(base, "a")),
                                             {"HOME": self.home,
                                              "XDG_RUNTIME_DIR": self.folder_of_nobody(os.path.join(base, "run"))})
                main = session.wait_window(TITLE, pid=first.pid, timeout=30)
                second_dir = self.folder_of_nobody(os.path.join(base, "b"))
                second = self.start_as_nobody(session, second_dir,
                                              {"HOME": self.folder_of_nobody(os.path.join(base, "other-home")),
                                               "XDG_RUNTIME_DIR": "", "DISPLAY": "unix" + session.display})
                self.assertEqual(second.wait(30), 0)
                self.assertEqual(session.windows(TITLE), [main])
                self.assertEqual(os.listdir(second_dir), [])
                self.assertIsNone(first.poll())
                os.chmod(self.home, 0o700)

    def test_ok_keeps_a_table_that_could_not_be_read(self):
        with XSession() as session, TempDir() as base:
            os.chmod(base, 0o755)
            folder = self.folder_of_nobody(os.path.join(base, "work"), 0o755)
            env = {"HOME": folder, "XDG_RUNTIME_DIR": self.folder_of_nobody(os.path.join(base, "run"))}
            self.accessible_as_nobody(session, env)
            # The user may write the file but not read it.
            unit_file = os.path.join(folder, "Unit.Txt")
            with open(unit_file, "wb") as f:
                f.write("長度,公尺(m),1,0,9.99999E99,0\r\n".encode("cp950"))
            os.chown(unit_file, self.nobody.pw_uid, self.nobody.pw_gid)
            os.chmod(unit_file, 0o200)
            st = os.stat(unit_file)
            before = (harness.read_bytes(unit_file), st.st_ino, st.st_mode, st.st_uid, st.st_mtime_ns)

            proc = self.start_as_nobody(session, folder, env)
            # "File access denied." comes before the main window.
            box = session.wait_window(TITLE, pid=proc.pid, timeout=30)
            session.xdotool("windowactivate", "--sync", box)
            session.key("Return")
            wait_for(lambda: box not in session.windows(TITLE, pid=proc.pid), what="the error box to close")
            main = session.wait_window(TITLE, pid=proc.pid)
            wait_for(lambda: session.active_window() == main, what="the main window to be active")

            self.press_as_nobody(session, env, proc.pid, "設定")  # the grid takes the focus
            # Delete asks about the current unit once settings mode is on.
            def confirmation():
                session.key("Delete")
                try:
                    return self.new_window(session, proc.pid, {main}, timeout=2)
                except AssertionError:
                    return None
            question = wait_for(confirmation, timeout=30, what="the question to remove a unit")
            session.key("Return")  # Yes
            wait_for(lambda: question not in session.windows(TITLE, pid=proc.pid), what="the question to close")

            self.press_as_nobody(session, env, proc.pid, "確 定")
            refusal = self.new_window(session, proc.pid, {main})
            session.screenshot("ok-refused-unread-table")
            st = os.stat(unit_file)
            self.assertEqual((harness.read_bytes(unit_file), st.st_ino, st.st_mode, st.st_uid, st.st_mtime_ns), before)
            session.key("Return")
            wait_for(lambda: refusal not in session.windows(TITLE, pid=proc.pid), what="the error box to close")
            self.assertIsNone(proc.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
