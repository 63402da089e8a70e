"""End-to-end support on Wayland: GNOME's compositor, headless, in a D-Bus session of its own.

mutter --headless gives its seat no keyboard until asked: its remote-desktop interface makes one,
whose keys reach the focused window as a person's would (and give it input serials, which
activation tokens are tied to). Screenshots come from its screen-cast interface through PipeWire.
Every wait has a deadline; only processes started here are ever ended.
"""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import ARTIFACTS, Session, wait_for

RD = "org.gnome.Mutter.RemoteDesktop"
SC = "org.gnome.Mutter.ScreenCast"
# Keysyms the tests type.
KEYSYMS = {"shift": 0xFFE1, "BackSpace": 0xFF08, "Return": 0xFF0D, "Tab": 0xFF09, "space": 0x20,
           **{c: ord(c) for c in "0123456789abcdefghijklmnopqrstuvwxyz.-"}}


def _gio():
    from gi.repository import Gio, GLib  # python3-gi, Debian's own python3
    return Gio, GLib


class WaylandSession(Session):
    """A headless mutter with its own runtime folder and session bus, and the processes started on it."""

    def __init__(self, width=1280, height=1024):
        super().__init__()
        self.width, self.height = width, height
        self._bus = None
        self._rd_session = None
        self._pipewire_started = False

    def __enter__(self):
        if not shutil.which("mutter"):
            raise unittest.SkipTest("mutter is not installed")
        self.runtime = tempfile.mkdtemp(prefix="tavrin-wl-")
        os.chmod(self.runtime, 0o700)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"):
            self.env.pop(name, None)
        self.env["XDG_RUNTIME_DIR"] = self.runtime
        # GNOME's own settings. Keys repeat on the client's side: a release that a busy machine
        # delivers late must not type the key again, so the compositor tells its clients not to
        # repeat. Windows appear without the fade-in, so a screenshot shows them as they stay.
        settings = os.path.join(self.runtime, "config", "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write("[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n\n"
                    "[org/gnome/desktop/interface]\nenable-animations=false\n")
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.runtime, "config")
        self.env["GSETTINGS_BACKEND"] = "keyfile"
        try:
            self._start_dbus()
            socket_name = "wayland-tavrin"
            self.start(["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                        f"{self.width}x{self.height}", "--wayland-display", socket_name],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: os.path.exists(os.path.join(self.runtime, socket_name)), timeout=60,
                     what="mutter's Wayland socket")
            self.env["WAYLAND_DISPLAY"] = socket_name
            self.env["QT_QPA_PLATFORM"] = "wayland"
            wait_for(lambda: self._has_name(RD), timeout=60, what="mutter on the session bus")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self._bus is not None:
            self._bus.close_sync(None)
            self._bus = None
        self._end_processes()
        shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def start_tavrin(self, cwd, env=None, **kw):
        """The program, readable over the accessibility bus."""
        return super().start_tavrin(cwd, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **(env or {})}, **kw)

    # --- D-Bus -----------------------------------------------------------------------------------
    def bus(self):
        """This session's bus, held open: mutter ends a remote-desktop session with its client."""
        if self._bus is None:
            Gio, _ = _gio()
            self._bus = Gio.DBusConnection.new_for_address_sync(
                self.env["DBUS_SESSION_BUS_ADDRESS"],
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
        return self._bus

    def call(self, name, path, interface, method, args=None, reply=None, timeout_ms=10000):
        _, GLib = _gio()
        result = self.bus().call_sync(name, path, interface, method, args,
                                      GLib.VariantType(reply) if reply else None, 0, timeout_ms, None)
        return result.unpack() if result is not None else None

    def _has_name(self, name):
        _, GLib = _gio()
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]

    # --- keyboard --------------------------------------------------------------------------------
    def _keyboard(self):
        if self._rd_session is None:
            self._rd_session = self.call(RD, "/org/gnome/Mutter/RemoteDesktop", RD, "CreateSession",
                                         reply="(o)")[0]
            self.call(RD, self._rd_session, RD + ".Session", "Start")
            # The first event only makes the virtual keyboard; it reaches no window.
            self._keysym(KEYSYMS["shift"], True)
            self._keysym(KEYSYMS["shift"], False)
        return self._rd_session

    def _keysym(self, keysym, pressed):
        _, GLib = _gio()
        self.call(RD, self._rd_session, RD + ".Session", "NotifyKeyboardKeysym",
                  GLib.Variant("(ub)", (keysym, pressed)))

    def key(self, *names, delay=0.04):
        """Presses and releases each key in turn, as a person types them."""
        self._keyboard()
        for name in names:
            keysym = KEYSYMS[name] if name in KEYSYMS else ord(name)
            self._keysym(keysym, True)
            self._keysym(keysym, False)
            time.sleep(delay)

    def type_text(self, text):
        self.key(*text)

    # --- screenshots -----------------------------------------------------------------------------
    def screenshot(self, name):
        """The whole virtual monitor as PNG under ARTIFACTS, through mutter's screen cast and PipeWire."""
        for tool in ("pipewire", "wireplumber", "gst-launch-1.0"):
            if not shutil.which(tool):
                raise unittest.SkipTest(f"{tool} is not installed")
        if not self._pipewire_started:
            self.start(["pipewire"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), timeout=20,
                     what="PipeWire")
            # The session manager links the stream to its reader.
            self.start(["wireplumber"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self._pipewire_started = True
        Gio, GLib = _gio()
        session = self.call(SC, "/org/gnome/Mutter/ScreenCast", SC, "CreateSession",
                            GLib.Variant("(a{sv})", ({},)), "(o)")[0]
        try:
            stream = self.call(SC, session, SC + ".Session", "RecordMonitor",
                               GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})), "(o)")[0]
            nodes = []
            handler = self.bus().signal_subscribe(SC, SC + ".Stream", "PipeWireStreamAdded", stream, None,
                                                  Gio.DBusSignalFlags.NONE,
                                                  lambda *a: nodes.append(a[5].unpack()[0]))
            try:
                self.call(SC, session, SC + ".Session", "Start")
                context = GLib.MainContext.default()
                wait_for(lambda: (context.iteration(False), nodes)[1], timeout=20, interval=0.01,
                         what="the screen-cast stream")
            finally:
                self.bus().signal_unsubscribe(handler)
            os.makedirs(ARTIFACTS, exist_ok=True)
            path = os.path.join(ARTIFACTS, name if name.endswith(".png") else name + ".png")
            subprocess.run(["gst-launch-1.0", "-q", "pipewiresrc", f"path={nodes[0]}", "num-buffers=1", "!",
                            "videoconvert", "!", "pngenc", "!", "filesink", f"location={path}"],
                           env=self.env, check=True, timeout=60, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            return path
        finally:
            self.call(SC, session, SC + ".Session", "Stop")
