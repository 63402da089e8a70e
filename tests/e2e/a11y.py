"""The program's controls as the accessibility bus shows them (Debian's python3-pyatspi).

The program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session's D-Bus.
"""
import pyatspi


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
        return pyatspi.findDescendant(app, lambda a: a is not None and a.getRoleName() == role and a.name == name)

    def findall(self, role):
        app = self.app()
        return [] if app is None else pyatspi.findAllDescendants(app, lambda a: a is not None
                                                                  and a.getRoleName() == role)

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
