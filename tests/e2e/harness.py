"""End-to-end support: an X session (Xvfb + openbox) per test, the real binary, xdotool.

Every wait has a deadline; only processes started here are ever ended. Sessions run in a locale
with no number format or translation of its own, whatever the machine's; an X session runs at the
resolution CTest gives (TAVRIN_E2E_DPI, 96 by default).
"""
import math
import os
import pwd
import select
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

TAVRIN_BIN = os.environ.get("TAVRIN_BIN", "")
DPI = int(os.environ.get("TAVRIN_E2E_DPI", "96"))
ARTIFACTS = os.path.join(os.environ.get("TAVRIN_E2E_ARTIFACTS", os.path.join(tempfile.gettempdir(), "tavrin-e2e")),
                         f"{DPI}dpi")


def pinned_environment():
    """This process's environment in the locale the tests' expectations are written for."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
    return env


def wait_for(condition, timeout=15.0, interval=0.05, what="condition"):
    """Polls condition() until it returns a truthy value; raises AssertionError at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


class Session:
    """The processes started for one test's display (and its own D-Bus session), ended with it."""

    def __init__(self):
        self.procs = []
        self.env = pinned_environment()
        self._dbus = None

    def _start_dbus(self):
        # A child of this process, so it ends with the session, and with the test at its timeout.
        self._dbus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=self.env,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.procs.append(self._dbus)
        ready, _, _ = select.select([self._dbus.stdout], [], [], 20)
        if not ready:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._dbus.stdout.readline().strip()

    def _end_processes(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
            if p.stdout:
                p.stdout.close()
        self.procs = []
        self._dbus = None

    def start(self, args, cwd=None, env=None, **kw):
        """Starts a program in this session; it is ended with the session if still running."""
        full_env = dict(self.env)
        if env:
            full_env.update(env)
        p = subprocess.Popen(args, cwd=cwd, env=full_env, **kw)
        self.procs.append(p)
        return p

    def start_tavrin(self, cwd, env=None, **kw):
        if not TAVRIN_BIN:
            raise unittest.SkipTest("TAVRIN_BIN is not set")
        return self.start([TAVRIN_BIN], cwd=cwd, env=env, **kw)


class XSession(Session):
    """A private X display with a window manager, and the processes started on it."""

    def __init__(self, width=1280, height=1024, dbus=False, dpi=DPI):
        super().__init__()
        self.width, self.height, self.want_dbus, self.dpi = width, height, dbus, dpi
        self.display = None

    def __enter__(self):
        # A runtime folder of this session's own: the start-up lock and the hand-over live there.
        self.runtime = tempfile.mkdtemp(prefix="tavrin-run-")
        self.env["XDG_RUNTIME_DIR"] = self.runtime
        try:
            # Other X servers on this machine may take a display number without a lock file, so
            # the one chosen can turn out to be another server's, whose window manager makes ours
            # leave at once: then a new server takes the next free number.
            for _ in range(3):
                wm = self._start_display()
                # A machine busy with other work can keep the window manager from starting for a while.
                wait_for(lambda: self._wm_ready() or wm.poll() is not None, timeout=60, what="openbox")
                if wm.poll() is None:
                    self.set_dpi(self.dpi)
                    return self
            raise AssertionError(f"openbox left display {self.display} at once, three times")
        except BaseException:
            # A failed start is no session: nothing ends what it started but this.
            self.__exit__(None, None, None)
            raise

    def _start_display(self):
        """A new X server and a window manager on it; returns the window manager's process."""
        xvfb, self.display = start_xvfb(self.width, self.height, self.dpi)
        self.procs.append(xvfb)
        self.env["DISPLAY"] = self.display
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env.pop("WAYLAND_DISPLAY", None)
        if self.want_dbus and not self._dbus:
            self._start_dbus()
        wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(wm)
        return wm

    def _wm_ready(self):
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                           capture_output=True, text=True)
        return r.returncode == 0 and "window id" in r.stdout

    def __exit__(self, *exc):
        self._end_processes()
        shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def set_dpi(self, dpi):
        """The resolution programs started from now on lay themselves out for (Xft.dpi)."""
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                        f"Xft.dpi:\t{dpi}\n"], env=self.env, check=True)

    def scaled(self, px120):
        """A length of a layout given at 120 dpi, as the program rounds it at the session's resolution."""
        return int(math.floor(px120 * self.dpi / 120 + 0.5))

    # --- X queries and input -------------------------------------------------------------------
    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)
        if check and r.returncode not in (0, 1):
            raise RuntimeError(f"xdotool {args} failed: {r.stderr}")
        return r.stdout.strip()

    def windows(self, name=None, pid=None, visible=True):
        """Window ids (ints) matching an exact title and/or a process id."""
        # --all: every given condition must hold (xdotool's default is any of them, so an empty name
        # pattern would match every window whatever the pid).
        args = ["search", "--all"]
        if visible:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", pid]
        if name is not None:
            args += ["--name", "^" + _regex_escape(name) + "$"]
        else:
            args += ["--name", ""]
        out = self.xdotool(*args, check=False)
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, name, pid=None, timeout=20):
        return wait_for(lambda: self.windows(name, pid=pid), timeout=timeout,
                        what=f"a window titled {name!r}")[0]

    def active_window(self):
        out = self.xdotool("getactivewindow", check=False)
        return int(out) if out.isdigit() else None

    def xprop(self, window, prop):
        r = subprocess.run(["xprop", "-id", str(window), prop], env=self.env, capture_output=True, text=True)
        return r.stdout.strip()

    def is_minimised(self, window):
        return "_NET_WM_STATE_HIDDEN" in self.xprop(window, "_NET_WM_STATE")

    def geometry(self, window):
        """(x, y, width, height) of a window."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def type_text(self, text, delay_ms=30):
        self.xdotool("type", "--delay", delay_ms, text)

    def key(self, *keys):
        self.xdotool("key", "--delay", 40, *keys)

    def screenshot(self, name):
        """Saves the whole screen as PNG under ARTIFACTS and returns the path."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name if name.endswith(".png") else name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def start_xvfb(width=1280, height=1024, dpi=96):
    """A new Xvfb on a display number it finds free itself; its process and the display's name."""
    read_fd, write_fd = os.pipe()
    # -noreset: without it the server starts afresh whenever its last client leaves, which drops
    # the resources set on it and races the window manager's first connection.
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
         "-dpi", str(dpi), "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 20
    try:
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
    except BaseException:
        xvfb.kill()
        xvfb.wait()
        raise
    finally:
        os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def _regex_escape(text):
    special = set(".^$*+?()[]{}|\\")
    return "".join("\\" + c if c in special else c for c in text)


class TempDir:
    """An empty working folder for one run of the program."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="tavrin-e2e-")
        return self.path

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)
        return False


def session_name(base, display, home=None):
    """Where a copy of the user whose home is `home` (by default, this user's in the user database,
    which the program takes whatever HOME says) on X `display` (":N") keeps the start-up lock or the
    hand-over socket named `base`."""
    home = home or pwd.getpwuid(os.geteuid()).pw_dir
    machine = socket.gethostname().replace("/", "%") or "localhost"
    return os.path.join(home, ".cache", "tavrin", f"{base}@{machine}_{display}")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()
