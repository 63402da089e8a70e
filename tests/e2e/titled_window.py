#!/usr/bin/python3
"""A plain top-level X window with an exact title, standing in for another program's window.

Usage: titled_window.py TITLE [--hidden]   (prints the window id on one line, then stays until ended)
With --hidden the window is made but never mapped, like a program's hidden window.
Run with Debian's python3: it needs python3-xlib.
"""
import sys

from Xlib import X, display


def main():
    title = sys.argv[1].encode("utf-8")
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(
        40, 40, 320, 200, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
        background_pixel=screen.white_pixel, event_mask=X.StructureNotifyMask)
    utf8 = d.intern_atom("UTF8_STRING")
    window.change_property(d.intern_atom("_NET_WM_NAME"), utf8, 8, title)
    window.change_property(d.intern_atom("WM_NAME"), utf8, 8, title)
    window.set_wm_class("titled_window", "TitledWindow")
    if "--hidden" not in sys.argv[2:]:
        window.map()
    # A round trip: once the id is printed, the server has the window and its title.
    d.sync()
    print(window.id, flush=True)
    while True:
        d.next_event()


if __name__ == "__main__":
    main()
