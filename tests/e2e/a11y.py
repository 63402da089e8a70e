"""The program's controls as the accessibility bus shows them (Debian's python3-pyatspi).

The program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session's D-Bus. Run as
`python3 a11y.py PID NAME`, this presses the button NAME of the program PID: as the user the program
runs as, on that user's bus, which refuses everyone else.
"""
import sys

import pyatspi
from gi.repository import Atspi, GLib

from harness import wait_for

# The library's own limits on a call (ms): 800 once the program has started, 15 s before that.
CALL_TIMEOUT, STARTUP_TIMEOUT = 800, 15000
# A press whose handler opens a modal window is answered only when that window closes.
PRESS_TIMEOUT = 1000
# Role names that newer AT-SPI (Debian 13) gives differently.
ROLE_NAMES = {"push button": {"push button", "button"}}


def _has_role(accessible, role):
    return accessible is not None and accessible.getRoleName() in ROLE_NAMES.get(role, {role})


class Accessible:
    """The program's controls as the accessibility bus shows them, found by name."""

    def __init__(self, pid):
        self.pid = pid

    def app(self):
        # Under Qt's GTK platform theme the process also registers GTK's own, empty, application.
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [app for app in desktop if app is not None and app.get_process_id() == self.pid]
        return next((app for app in apps if app.childCount > 0), apps[0] if apps else None)

    def find(self, role, name):
        app = self.app()
        if app is None:
            return None
        return pyatspi.findDescendant(app, lambda a: _has_role(a, role) and a.name == name)

    def findall(self, role):
        app = self.app()
        return [] if app is None else pyatspi.findAllDescendants(app, lambda a: _has_role(a, role))

    def text(self, name):
        field = self.find("text", name)
        if field is None:
            return None
        text = field.queryText()
        return text.getText(0, text.characterCount)

    def showing(self, role, name):
        control = self.find(role, name)
        return control is not None and control.getState().contains(pyatspi.STATE_SHOWING)

    def active_window(self):
        """The title of the program's active top-level window, or None while none of them is active."""
        app = self.app()
        if app is None:
            return None
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window.name
        return None

    def focused(self, role, name):
        control = self.find(role, name)
        return control is not None and control.getState().contains(pyatspi.STATE_FOCUSED)

    def selection(self, name):
        """(start, end) of the first selection in an entry field, or None without one."""
        field = self.find("text", name)
        if field is None:
            return None
        text = field.queryText()
        return text.getSelection(0) if text.getNSelections() > 0 else None

    def press(self, name, role="push button"):
        """Presses a control on the screen by its accessible name, as a screen reader does.

        The press is sent and not waited for: a modal window it opens would hold the answer until it
        closes. Callers wait for what the press does.
        """
        wait_for(lambda: self.showing(role, name), what=f"the {role} {name!r} on the screen")
        action = self.find(role, name).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        Atspi.set_timeout(PRESS_TIMEOUT, PRESS_TIMEOUT)
        try:
            action.doAction(names.index("Press") if "Press" in names else 0)
        except GLib.GError as error:
            if "reply" not in str(error):
                raise
        finally:
            Atspi.set_timeout(CALL_TIMEOUT, STARTUP_TIMEOUT)


if __name__ == "__main__":
    Accessible(int(sys.argv[1])).press(sys.argv[2])
