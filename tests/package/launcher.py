#!/usr/bin/python3
"""A desktop's menu, for the package test: a window that starts a desktop entry the way GNOME does.

Usage: launcher.py path/to/entry.desktop
It reports on standard output when its window gains or loses the focus ("active", "inactive") and
when a key reaches it ("key"). On "launch" (a line on standard input) it starts the entry through
GIO with the display's own launch context, which hands the program a start-up token tied to the
last key this window received (on Wayland, from the compositor's xdg-activation), and prints
"launched PID", then "ended PID CODE" when that process ends.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    entry = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
    if entry is None:
        raise SystemExit(f"no desktop entry at {sys.argv[1]}")
    window = Gtk.Window(title="menu")
    window.set_default_size(900, 700)
    window.add(Gtk.Label(label="menu"))
    window.connect("notify::is-active", lambda w, _: say("active" if w.is_active() else "inactive"))
    window.connect("key-press-event", lambda *_: say("key") or False)
    window.connect("destroy", Gtk.main_quit)

    def ended(pid, status):
        code = status >> 8 if status & 0x7F == 0 else -(status & 0x7F)
        say(f"ended {pid} {code}")
        GLib.spawn_close_pid(pid)

    def launched(_info, pid, _data):
        say(f"launched {pid}")
        GLib.child_watch_add(GLib.PRIORITY_DEFAULT, pid, ended)

    def command(source, _condition):
        line = source.readline()
        if not line:
            Gtk.main_quit()
            return False
        if line.strip() == "launch":
            context = window.get_display().get_app_launch_context()
            entry.launch_uris_as_manager([], context, GLib.SpawnFlags.SEARCH_PATH | GLib.SpawnFlags.DO_NOT_REAP_CHILD,
                                         None, None, launched, None)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
