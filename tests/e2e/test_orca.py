"""The program with the Orca screen reader, as a blind user meets it: keys in, and what Orca speaks.

Orca runs on the session's accessibility bus and speaks through a speech-dispatcher of the test's
own, whose one output module appends each utterance to a file instead of sounding it. The steps
are checked on every utterance Orca hands that server, as the server's log of its conversations
records them at once (the module's file may lose one that the next cut short, as a real voice
would, and Orca's own debug file is written in blocks, so its last lines may wait there);
the module's file shows that the chain speaks at all. The checks are on the words that matter, not
on whole sentences, which change between Orca's versions.
"""
import html
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from a11y import Accessible  # noqa: E402

# Orca speaks slowly at its most verbose debug level, and slower still on a busy machine.
STEP_TIMEOUT = 60
# An utterance in the server's log: the text of a SPEAK command, in SSML.
UTTERANCE = re.compile(r"DATA:\|(<speak>.*?</speak>)", re.DOTALL)
TAG = re.compile(r"<[^>]*>")

SPEECHD_CONF = """LogLevel 3
LogDir "{dir}"
AudioOutputMethod "libao"
CustomLogFile "protocol" "{dir}/protocol.log"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
DefaultLanguage "en"
"""
# sd_generic puts the utterance, quoted for the shell, in place of $DATA.
CAPTURE_CONF = """GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> {file}"
GenericLanguage "en" "english" "utf-8"
GenericLanguage "zh" "chinese" "utf-8"
AddVoice "en" "MALE1" "capture"
DefaultVoice "capture"
"""


class Speech:
    """What Orca speaks, read from the speech server's log; a mark is a place in it to read on from."""

    def __init__(self, path):
        self.path = path

    def mark(self):
        return os.path.getsize(self.path) if os.path.exists(self.path) else 0

    def since(self, mark):
        if not os.path.exists(self.path):
            return []
        with open(self.path, "rb") as f:
            f.seek(mark)
            data = f.read().decode("utf-8", "replace")
        return [html.unescape(TAG.sub("", ssml)) for ssml in UTTERANCE.findall(data)]

    def after(self, step, *words, what, whole=False):
        """Takes `step`, then waits until all `words` were spoken since it began."""
        mark = self.mark()
        step()
        return self.expect(mark, *words, what=what, whole=whole)

    def expect(self, mark, *words, what, whole=False):
        """Waits until all `words` were spoken since `mark`, each in an utterance (or as one, if
        `whole`); returns the utterances."""
        def heard():
            said = self.since(mark)
            found = all(any(w == u.strip() if whole else w in u for u in said) for w in words)
            return said if found else None

        try:
            return wait_for(heard, timeout=STEP_TIMEOUT, interval=0.2, what=what)
        except AssertionError as error:
            raise AssertionError(f"{error}: wanted {words}, Orca said {self.since(mark)}") from None


class OrcaTest(unittest.TestCase):
    def setUp(self):
        for program in ("orca", "speech-dispatcher"):
            self.assertTrue(shutil.which(program), f"{program} is not installed: scripts/deps test installs it")
        self.dir = tempfile.mkdtemp(prefix="tavrin-orca-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def output(self, name):
        """A file of the test's folder for a program's output, closed with the test."""
        f = open(os.path.join(self.dir, name), "w")
        self.addCleanup(f.close)
        return f

    def start_speech_server(self, x):
        conf = os.path.join(self.dir, "speechd")
        os.makedirs(os.path.join(conf, "modules"))
        self.spoken = os.path.join(self.dir, "spoken.txt")
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF.format(dir=self.dir))
        with open(os.path.join(conf, "modules", "capture.conf"), "w") as f:
            f.write(CAPTURE_CONF.format(file=self.spoken))
        # The module needs an audio output it never uses: libao's null driver, chosen in a home of its own.
        with open(os.path.join(self.dir, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        socket = os.path.join(self.dir, "speechd.sock")
        server = x.start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf,
                          "--communication-method", "unix_socket", "--socket-path", socket,
                          "--log-dir", self.dir, "--pid-file", os.path.join(self.dir, "speechd.pid")],
                         env={"HOME": self.dir}, stderr=self.output("speechd.err"))
        wait_for(lambda: os.path.exists(socket) or server.poll() is not None, timeout=30, what="speech-dispatcher")
        self.assertIsNone(server.poll(), "speech-dispatcher left at once")
        return socket

    def heard(self):
        """What reached the speech server's output."""
        if not os.path.exists(self.spoken):
            return ""
        with open(self.spoken, encoding="utf-8", errors="replace") as f:
            return f.read()

    def test_a_blind_users_walk(self):
        with harness.XSession(dbus=True) as x, harness.TempDir() as folder:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = x.env["DBUS_SESSION_BUS_ADDRESS"]
            socket = self.start_speech_server(x)
            prefs = os.path.join(self.dir, "orca")
            os.makedirs(prefs)
            debug = os.path.join(self.dir, "orca.debug")
            speech = Speech(os.path.join(self.dir, "protocol.log"))
            try:
                x.start(["orca", "--user-prefs", prefs, "--debug-file", debug],
                        env={"SPEECHD_ADDRESS": "unix_socket:" + socket}, stdout=self.output("orca.out"),
                        stderr=self.output("orca.err"))
                speech.expect(0, "Screen reader on", what="Orca to start")
                self.walk(x, folder, speech)
            except BaseException:
                os.makedirs(harness.ARTIFACTS, exist_ok=True)
                for name in ("orca.debug", "spoken.txt", "protocol.log", "speech-dispatcher.log", "orca.err"):
                    if os.path.exists(os.path.join(self.dir, name)):
                        shutil.copy(os.path.join(self.dir, name), os.path.join(harness.ARTIFACTS, "orca-" + name))
                raise

    def walk(self, x, folder, speech):
        # Start: the window, the first field by its unit's name and its value.
        mark = speech.mark()
        proc = x.start_tavrin(folder, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        ui = Accessible(proc.pid)
        speech.expect(mark, "Tavrin", "長度", "公尺(m)", what="the main window, its page and its first field")
        # Orca's words reach the speech server, and through it the capture.
        wait_for(lambda: "公尺(m)" in self.heard(), timeout=STEP_TIMEOUT, what="speech through the speech server")

        # Typing: each key is echoed; Tab to the next field reads its name and the whole converted value.
        speech.after(lambda: x.type_text("25"), "2", "5", whole=True, what="the typed digits echoed")
        wait_for(lambda: ui.text("公釐(毫米mm)") == "25000", what="25 m in millimetres")
        mark = speech.mark()
        x.key("Tab")
        # The value read with the field's name (at it or after it) is the whole value.
        def value_with_name():
            said = speech.since(mark)
            named = next((i for i, u in enumerate(said) if "公釐(毫米mm)" in u), None)
            return None if named is None else re.findall(r"\d[\d.E+-]*", " ".join(said[named:]))

        values = wait_for(value_with_name, timeout=STEP_TIMEOUT, what="the next field's name and value")
        self.assertEqual(set(values), {"25000"}, f"Orca said {speech.since(mark)}")

        # Back and forth on the same page with Shift+Tab: the first field again.
        speech.after(lambda: x.key("shift+Tab"), "公尺(m)", "25", what="the first field again")

        # Ctrl+Tab: the new page and its field are told.
        mark = speech.mark()
        x.key("ctrl+Tab")
        wait_for(lambda: ui.text("公克(g)") == "1000", what="the mass page")
        speech.expect(mark, "質/重量", "公斤(kg)", what="the mass page and its field")

        # A refused key: the refusal is told, not only the key.
        speech.after(lambda: x.type_text("x"), "不接受此輸入", what="the refusal told")
        self.assertEqual(ui.text("公斤(kg)"), "1")

        # An error box reads its text; closed, the field is back.
        x.key("ctrl+shift+Tab")
        wait_for(lambda: ui.focused("text", "公尺(m)"), what="the length page's first field")
        said = speech.after(lambda: x.type_text("1e400"), "Tavrin", "overflow", "確定", what="the error box")
        self.assertTrue(any("alert" in u or "dialog" in u for u in said), said)
        speech.after(lambda: x.key("Return"), "公尺(m)", "1e40", what="the field after the error box")

        # Settings mode: the grid has the keyboard; the list reads the quantity the keys move to, and
        # the grid then reads its rows.
        speech.after(lambda: ui.press("設定"), "單位", "table", what="settings mode's grid")
        speech.after(lambda: x.key("shift+Tab"), "量別", what="the quantity list")
        speech.after(lambda: x.key("Down"), "質/重量", what="the second quantity")
        speech.after(lambda: x.key("Tab"), "單位", what="the grid again")
        speech.after(lambda: x.key("Down"), "公克(g)", "1000", what="the grid's second row")

        # The unit editor tells what it asks, the field and how to leave; Esc leaves.
        speech.after(lambda: x.key("Return"), "設定修正", "請更正各項設定", "單位名稱", "公克(g)",
                     "按'Esc'鍵放棄輸入", what="the unit editor for a change")
        speech.after(lambda: x.key("Escape"), "單位", "table", what="the grid after the editor")
        mark = speech.mark()
        # Insert is Orca's own key: pressed twice it goes on to the program, as a user of Orca presses it.
        x.key("Insert", "Insert")
        speech.expect(mark, "請輸入各項設定", "單位名稱", what="the unit editor for a new unit")
        speech.after(lambda: x.key("Escape"), "單位", "table", what="the grid after the editor")

        # Help: its text is spoken as it opens; its one button closes it.
        speech.after(lambda: ui.press("設定說明"), "設定說明", "選定一單位為轉換基準", "退  出",
                     what="the help window")
        mark = speech.mark()
        x.key("Return")
        wait_for(lambda: not x.windows("設定說明"), what="the help window to close")
        speech.expect(mark, "單位", "table", what="the grid after help")

        mark = speech.mark()
        ui.press("取 消")
        wait_for(lambda: not ui.showing("push button", "確 定"), what="settings mode to end")

        # About: its title (Orca spells out the dots) and its words are read; its button closes it.
        speech.after(lambda: ui.press("關於..."), "關於", "dialog", "開發小組", "units of measure", "退  出",
                     what="the About window")
        mark = speech.mark()
        x.key("Return")
        wait_for(lambda: not x.windows("關於..."), what="the About window to close")

        ui.press("離開")
        self.assertEqual(proc.wait(timeout=30), 0)


if __name__ == "__main__":
    unittest.main()
