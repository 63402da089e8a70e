"""The real program on Wayland, under GNOME's own compositor (headless), read over the accessibility bus.

Another program's window is a small client of the tests (TAVRIN_WAYLAND_CLIENT) that asks the
compositor for activation tokens the way a launcher does: tied to its surface and the last key it got.
"""
import os
import queue
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import TempDir, wait_for  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402

CLIENT = os.environ.get("TAVRIN_WAYLAND_CLIENT", "")
BEEP_TEST = os.environ.get("TAVRIN_BEEP_TEST", "")
FIRST = "公尺(m)"
# How long a compositor that was going to act on a request has had to do so.
SETTLE = 1.5


class Client:
    """The other program's window, and the lines it reports."""

    def __init__(self, session):
        self.proc = session.start([CLIENT], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.active = False
        self.keys = 0

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.strip())

    def _drain(self, until=None, timeout=0.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line in ("active", "inactive"):
                self.active = line == "active"
            elif line == "key":
                self.keys += 1
            if until is not None and until(line):
                return line

    def is_active(self):
        self._drain()
        return self.active

    def keys_seen(self):
        self._drain()
        return self.keys

    def token(self):
        self.proc.stdin.write("token\n")
        self.proc.stdin.flush()
        line = self._drain(lambda l: l.startswith("token"), timeout=15)
        assert line is not None, "the client did not answer"
        return line[len("token "):] if line.startswith("token ") else ""

    def end(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


class WaylandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WaylandSession().__enter__()
        # The accessibility bus is found through this session's bus, once per process.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.session.env["DBUS_SESSION_BUS_ADDRESS"]
        if CLIENT:
            # The seat's keyboard comes into being a moment after its first key: until a window
            # has seen a key, later keys could be lost.
            client = Client(cls.session)
            wait_for(client.is_active, timeout=30, what="the other window to be active")
            wait_for(lambda: cls.session.key("shift") or client.keys_seen(), timeout=30, interval=0.2,
                     what="a key to reach a window")
            client.end()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def start_program(self):
        from a11y import Accessible
        folder = self.enterContext(TempDir())
        proc = self.session.start_tavrin(folder)
        self.addCleanup(lambda: proc.poll() is None and (proc.terminate(), proc.wait(10)))
        ui = Accessible(proc.pid)
        wait_for(lambda: ui.active_window() == "Tavrin" and ui.focused("text", FIRST), timeout=60,
                 what="the main window active with its first field focused")
        return proc, ui

    def start_client(self):
        if not CLIENT:
            self.skipTest("TAVRIN_WAYLAND_CLIENT is not set")
        client = Client(self.session)
        self.addCleanup(lambda: client.proc.poll() is None and client.end())
        wait_for(client.is_active, timeout=30, what="the other window to be active")
        return client

    def launcher_token(self, client):
        """A token from the other program, tied to a key it has just received, as a launcher's is."""
        seen = client.keys_seen()
        self.session.key("shift")
        wait_for(lambda: client.keys_seen() > seen, what="the key to reach the other window")
        return client.token()

    def wait_forward(self, ui, title, client, took):
        try:
            wait_for(lambda: ui.active_window() == title, timeout=30, what=f"{title} to come forward")
        except AssertionError as error:
            # mutter forgets a token 15 s after making it, and honours it only while the window it
            # was made for has the keyboard.
            focus = "has" if client.is_active() else "lost"
            raise AssertionError(f"{error}: the second copy ended {took:.1f} s after the token was made; "
                                 f"the other window {focus} the focus") from error

    def second_start(self, token):
        """Runs a second copy to its end; returns its exit code, its output and what it left in its folder."""
        folder = self.enterContext(TempDir())
        env = {} if token is None else {"XDG_ACTIVATION_TOKEN": token}
        second = self.session.start_tavrin(folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = second.communicate(timeout=60)
        return second.returncode, out + err, os.listdir(folder)

    def test_main_window_is_active_at_start_with_its_first_field_selected(self):
        # The splash had the focus before it (a new window takes it here), so this is the hand-on.
        proc, ui = self.start_program()
        wait_for(lambda: ui.selection(FIRST) == (0, len(ui.text(FIRST))), what="the first field's text selected")
        self.session.screenshot("wayland_start")

        # The seat's keys reach it: typing replaces the selection; a refused key falls back.
        self.session.type_text("25")
        wait_for(lambda: ui.text("公釐(毫米mm)") == "25000", what="25 m in millimetres")
        self.session.type_text("x0")
        wait_for(lambda: ui.text("公釐(毫米mm)") == "250000", what="250 m in millimetres")
        self.assertEqual(ui.text(FIRST), "250")

    def test_second_start_brings_the_running_copy_forward(self):
        proc, ui = self.start_program()
        client = self.start_client()
        wait_for(lambda: ui.active_window() is None, what="the main window behind the other one")

        with self.subTest("without a token"):
            # Nothing lets it take the focus from the other program; the compositor can only be asked
            # to draw the user's attention to it.
            self.assertEqual(self.second_start(None), (0, b"", []))
            time.sleep(SETTLE)
            self.assertTrue(client.is_active())
            self.assertIsNone(ui.active_window())

        with self.subTest("with a launcher's token"):
            token = self.launcher_token(client)
            made = time.monotonic()
            self.assertTrue(token, "the compositor gave no token")
            self.assertEqual(self.second_start(token), (0, b"", []))
            took = time.monotonic() - made
            self.wait_forward(ui, "Tavrin", client, took)
            wait_for(lambda: not client.is_active(), what="the other window to lose the focus")
            wait_for(lambda: ui.focused("text", FIRST), what="the first field focused again")
            self.session.screenshot("wayland_second_start")
            client.end()

        with self.subTest("a modal window in front of the main window"):
            self.open_about(ui)
            client = self.start_client()
            wait_for(lambda: ui.active_window() is None, what="the About window behind the other one")
            token = self.launcher_token(client)
            made = time.monotonic()
            self.assertEqual(self.second_start(token), (0, b"", []))
            self.wait_forward(ui, "關於...", client, time.monotonic() - made)
            self.assertIsNone(proc.poll())

    def open_about(self, ui):
        from gi.repository import Atspi
        button = ui.find("push button", "關於...")
        self.assertIsNotNone(button)
        # The modal window answers the press only when it closes: do not wait for that.
        Atspi.set_timeout(300, -1)
        try:
            button.queryAction().doAction(0)
        except Exception:  # noqa: BLE001 - the time-out is expected
            pass
        finally:
            Atspi.set_timeout(-1, -1)
        wait_for(lambda: ui.active_window() == "關於...", what="the About window")

    def test_calculator_button_starts_the_calculator(self):
        # No program may list the others' windows here, so every press starts one, handing it a token
        # to come forward with; a press must never wait on anything.
        folder = self.enterContext(TempDir())
        marker = os.path.join(folder, "calculator")
        standin = os.path.join(folder, "gnome-calculator")
        with open(standin, "w") as f:
            f.write(f"#!/bin/sh\necho \"token=$XDG_ACTIVATION_TOKEN\" >> '{marker}'\n")
        os.chmod(standin, 0o755)
        self.session.env["PATH"], path = folder, self.session.env["PATH"]
        try:
            proc, ui = self.start_program()
        finally:
            self.session.env["PATH"] = path
        self.session.type_text("7")
        wait_for(lambda: ui.text(FIRST) == "7", what="7 typed into the first field")
        self.session.key("Tab")
        wait_for(lambda: ui.focused("text", "公釐(毫米mm)"), what="the second field focused")

        button = ui.find("push button", "小算盤")
        for presses in (1, 2):
            started = time.monotonic()
            button.queryAction().doAction(0)
            self.assertLess(time.monotonic() - started, 10, "the press waited")
            wait_for(lambda: os.path.exists(marker) and len(open(marker).read().split()) == presses,
                     what="the stand-in calculator to start")
            wait_for(lambda: ui.focused("text", FIRST), what="the first field to have the focus again")
        with open(marker) as f:
            tokens = [line.split("=", 1)[1] for line in f.read().split()]
        self.assertTrue(all(tokens), tokens)
        self.assertNotEqual(tokens[0], tokens[1])
        self.assertIsNone(proc.poll())

    def test_refused_key_goes_through_the_sound_theme(self):
        if not BEEP_TEST:
            self.skipTest("TAVRIN_BEEP_TEST is not set")
        # The widget test of refused keys, on this compositor: it counts the beeps at the sink.
        r = subprocess.run([BEEP_TEST, "-platform", "wayland"], env=self.session.env, capture_output=True,
                           text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("platform wayland", r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
