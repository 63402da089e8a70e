"""Start-up of the real program: splash for at least a second, then the main window; one copy at a time."""
import fcntl
import os
import signal
import subprocess
import sys
import time
import unittest

import Xlib.error
from PIL import Image
from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import TempDir, XSession, wait_for  # noqa: E402

TITLE = "Tavrin"


def windows_of(session, pid):
    """{window id: title} of the visible top-level windows of a process."""
    result = {}
    for w in session.windows(pid=pid):
        result[w] = session.xdotool("getwindowname", w, check=False)
    return result


class ClientWatch:
    """The window manager's client windows of one process, read on this test's own X connection: the
    splash is up for about a second, less its own time to appear on a busy machine, too short to look at
    it by starting programs (one look took longer than that under load 8 on two cores)."""

    RED_SPOT = (110, 175)  # the splash's red title shape, below its labels

    def __init__(self, session, pid):
        self.pid = pid
        self.x = display.Display(session.env["DISPLAY"])
        self.root = self.x.screen().root
        self.atoms = {name: self.x.intern_atom(name)
                      for name in ("_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_WINDOW_TYPE",
                                   "UTF8_STRING")}

    def close(self):
        self.x.close()

    def _property(self, window, name, kind):
        reply = window.get_full_property(self.atoms[name], kind)
        return reply.value if reply else None

    def windows(self):
        """{window: title} of the process's viewable client windows."""
        found = {}
        clients = self._property(self.root, "_NET_CLIENT_LIST", X.AnyPropertyType)
        for wid in clients if clients is not None else []:
            window = self.x.create_resource_object("window", wid)
            try:
                pid = self._property(window, "_NET_WM_PID", X.AnyPropertyType)
                if pid is None or pid[0] != self.pid or window.get_attributes().map_state != X.IsViewable:
                    continue
                title = self._property(window, "_NET_WM_NAME", self.atoms["UTF8_STRING"])
            except Xlib.error.XError:
                continue  # gone while it was read
            found[wid] = title.decode() if isinstance(title, bytes) else (title or "")
        return found

    def window_type(self, wid):
        """The names of the window's _NET_WM_WINDOW_TYPE atoms."""
        window = self.x.create_resource_object("window", wid)
        try:
            kinds = self._property(window, "_NET_WM_WINDOW_TYPE", X.AnyPropertyType)
        except Xlib.error.XError:
            return []
        return [self.x.get_atom_name(kind) for kind in kinds] if kinds is not None else []

    def geometry(self, wid):
        """(x, y, width, height) on the screen, or None once the window is gone."""
        window = self.x.create_resource_object("window", wid)
        try:
            box = window.get_geometry()
            at = window.translate_coords(self.root, 0, 0)
        except Xlib.error.XError:
            return None
        return -at.x, -at.y, box.width, box.height

    def painted(self, wid):
        """Whether the splash shows its red title shape now (False also once it is gone)."""
        window = self.x.create_resource_object("window", wid)
        try:
            pixel = window.get_image(*self.RED_SPOT, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        except Xlib.error.XError:
            return False
        return (pixel[2], pixel[1], pixel[0]) == (255, 0, 0)

    def save_picture(self, wid, name):
        window = self.x.create_resource_object("window", wid)
        try:
            box = window.get_geometry()
            shot = window.get_image(0, 0, box.width, box.height, X.ZPixmap, 0xFFFFFFFF)
        except Xlib.error.XError:
            return
        os.makedirs(harness.ARTIFACTS, exist_ok=True)
        Image.frombytes("RGB", (box.width, box.height), shot.data, "raw", "BGRX").save(
            os.path.join(harness.ARTIFACTS, name + ".png"))


def lock_path(session):
    return harness.session_name("SingleInstanceProgramHMutex", session.display)


def mutex_held(session):
    """Whether some process holds the start-up lock of this session (it shows in /proc/locks)."""
    try:
        st = os.stat(lock_path(session))
    except FileNotFoundError:
        return False
    key = f"{os.major(st.st_dev):02x}:{os.minor(st.st_dev):02x}:{st.st_ino}"
    with open("/proc/locks") as f:
        return any(key in line.split() for line in f)


class StartupTest(unittest.TestCase):
    def watch_start(self, session, cwd):
        """Starts a copy and watches its windows until the main window shows; returns the timeline."""
        started = time.monotonic()
        proc = session.start_tavrin(cwd)
        watch = ClientWatch(session, proc.pid)
        splash = main = main_seen = None
        seen = {}
        overlap = []
        try:
            deadline = started + 60
            while time.monotonic() < deadline:
                now_windows = watch.windows()
                now = time.monotonic()
                splashes = [w for w, t in now_windows.items() if t != TITLE]
                mains = [w for w, t in now_windows.items() if t == TITLE]
                if splashes and splash is None:
                    splash = splashes[0]
                    seen["geometry"] = watch.geometry(splash)
                    seen["type"] = watch.window_type(splash)
                # Mapped comes a moment before painted; only a picture read while it is still up counts.
                if splash in splashes and not seen.get("painted") and watch.painted(splash):
                    seen["painted"] = True
                    watch.save_picture(splash, "startup-splash")
                if mains:
                    main, main_seen = mains[0], now - started
                    if splashes:
                        overlap.append(now - started)
                    break
                self.assertIsNone(proc.poll(), "the program ended during start-up")
                time.sleep(0.003)
        finally:
            watch.close()
        self.assertIsNotNone(main, "the main window never showed")
        return proc, splash, seen, main, main_seen, overlap

    def test_splash_for_a_second_then_the_main_window(self):
        with XSession() as session, TempDir() as cwd:
            # A window with the title but of another kind is no running copy.
            decoy = session.start(["xmessage", "-title", TITLE, "-geometry", "+0+0", "not the converter"],
                                  stderr=subprocess.DEVNULL)
            # Hidden windows count too, so the decoy only needs to exist.
            wait_for(lambda: session.windows(TITLE, visible=False), what="the decoy window")

            proc, splash, seen, main, main_seen, overlap = self.watch_start(session, cwd)
            self.assertIsNotNone(splash, "no splash was seen before the main window")
            self.assertGreaterEqual(main_seen, 1.0, "the main window came before the splash's second")
            self.assertEqual(overlap, [], "splash and main window were on the screen together")
            self.assertIn("_NET_WM_WINDOW_TYPE_SPLASH", seen["type"])

            # Unscaled, centred, and painted while it was up.
            x, y, w, h = seen["geometry"]
            self.assertEqual((w, h), (592, 401))
            self.assertEqual((x, y), ((session.width - w) // 2, (session.height - h) // 2))
            self.assertTrue(seen.get("painted"), "the splash was not painted while it was on the screen")

            # The splash has left for good, and the copy read or wrote its table.
            self.assertEqual(windows_of(session, proc.pid), {main: TITLE})
            self.assertTrue(os.path.exists(os.path.join(cwd, "Unit.Txt")))
            self.assertIsNone(proc.poll())

    def test_second_copy_brings_the_first_forward_and_ends(self):
        with XSession() as session, TempDir() as first_dir, TempDir() as second_dir:
            first = session.start_tavrin(first_dir)
            main = session.wait_window(TITLE, pid=first.pid)
            wait_for(lambda: not mutex_held(session), what="the first copy to release the lock")

            for minimise in (False, True):
                with self.subTest(minimised=minimise):
                    cover = session.start(["xmessage", "-geometry", "900x700+0+0", "cover"],
                                          stderr=subprocess.DEVNULL)
                    wait_for(lambda: session.active_window() not in (None, main), timeout=10,
                             what="another window in front")
                    if minimise:
                        session.xdotool("windowminimize", main)
                        wait_for(lambda: session.is_minimised(main), timeout=10, what="minimised")

                    # As a launcher starts it: the start-up id travels to the running copy with the request.
                    # DISPLAY=unix:N names the same X server as :N.
                    env = {"DESKTOP_STARTUP_ID": "launcher-1-host-tavrin-0_TIME0"}
                    if minimise:
                        env["DISPLAY"] = "unix" + session.display
                    second = session.start_tavrin(second_dir, env=env)
                    mains_of_second = []
                    wait_for(lambda: (mains_of_second.extend(
                        w for w, t in windows_of(session, second.pid).items() if t == TITLE),
                        second.poll() is not None)[1], timeout=30, interval=0.02, what="the second copy to end")
                    self.assertEqual(second.returncode, 0)
                    self.assertEqual(mains_of_second, [], "the second copy showed a main window")
                    self.assertEqual(os.listdir(second_dir), [], "the second copy touched its folder")

                    wait_for(lambda: session.active_window() == main and not session.is_minimised(main),
                             timeout=10, what="the first copy in front")
                    self.assertIsNone(first.poll())
                    cover.terminate()
                    cover.wait(5)

    def test_two_copies_started_together_leave_one_running(self):
        with XSession() as session, TempDir() as dir_a, TempDir() as dir_b:
            a = session.start_tavrin(dir_a)
            b = session.start_tavrin(dir_b)
            wait_for(lambda: a.poll() is not None or b.poll() is not None, timeout=40, what="one copy to end")
            ended, running, running_dir, ended_dir = (a, b, dir_b, dir_a) if a.poll() is not None else (b, a, dir_a, dir_b)
            self.assertEqual(ended.returncode, 0)
            session.wait_window(TITLE, pid=running.pid)
            self.assertIsNone(running.poll())
            self.assertEqual(len(session.windows(name=TITLE)), 1)
            self.assertEqual(os.listdir(ended_dir), [])
            self.assertTrue(os.path.exists(os.path.join(running_dir, "Unit.Txt")))

    def test_copy_killed_while_holding_the_lock_does_not_delay_the_next(self):
        with XSession() as session, TempDir() as dir_a, TempDir() as dir_b:
            a = session.start_tavrin(dir_a)
            wait_for(lambda: mutex_held(session), timeout=10, interval=0.01, what="the lock taken")
            a.send_signal(signal.SIGKILL)
            a.wait(5)
            self.assertEqual(session.windows(name=TITLE), [])
            # The lock went with the process: nothing is left for the next copy to wait out.
            self.assertFalse(mutex_held(session))

            # A lock still held would make this copy give up after ten seconds, silently and with
            # no window; so its main window showing is the proof, however busy the machine is.
            b = session.start_tavrin(dir_b)
            session.wait_window(TITLE, pid=b.pid, timeout=40)
            self.assertIsNone(b.poll())
            self.assertTrue(os.path.exists(os.path.join(dir_b, "Unit.Txt")))

    def test_lock_held_for_ten_seconds_ends_the_copy_silently(self):
        with XSession() as session, TempDir() as cwd:
            # Another holder that never lets go.
            os.makedirs(os.path.dirname(lock_path(session)), mode=0o700, exist_ok=True)
            holder = os.open(lock_path(session), os.O_RDWR | os.O_CREAT, 0o600)
            fcntl.flock(holder, fcntl.LOCK_EX)
            try:
                started = time.monotonic()
                proc = session.start_tavrin(cwd)
                mains = []
                wait_for(lambda: (mains.extend(w for w, t in windows_of(session, proc.pid).items() if t == TITLE),
                                  proc.poll() is not None)[1], timeout=30, interval=0.1, what="the copy to end")
                self.assertGreaterEqual(time.monotonic() - started, 10.0)
                self.assertEqual(proc.returncode, 0)
                self.assertEqual(mains, [])
                self.assertEqual(os.listdir(cwd), [])
            finally:
                os.close(holder)

    def test_no_display_is_said_plainly_and_ends_with_1(self):
        if not harness.TAVRIN_BIN:
            self.skipTest("TAVRIN_BIN is not set")
        # A display number nobody serves: Xvfb is not started for this case.
        env = {k: v for k, v in harness.pinned_environment().items() if k not in ("WAYLAND_DISPLAY", "DISPLAY")}
        for platform in ("xcb", None):
            with self.subTest(platform=platform), TempDir() as cwd:
                run_env = dict(env, DISPLAY=":4093")
                if platform:
                    run_env["QT_QPA_PLATFORM"] = platform
                else:
                    run_env.pop("QT_QPA_PLATFORM", None)
                r = subprocess.run([harness.TAVRIN_BIN], cwd=cwd, env=run_env, capture_output=True, timeout=60)
                self.assertEqual(r.returncode, 1, r.stderr.decode(errors="replace"))
                self.assertIn("無法開啟顯示器", r.stderr.decode())
                self.assertEqual(os.listdir(cwd), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
