#!/usr/bin/python3
"""Runs a Windows test program under Wine with a display of its own: a private Xvfb, no window manager
(so activation and focus are Windows' own, as the program sets them), in the Wine prefix
TAVRIN_WINDOWS_PREFIX, made on first use. The prefix's server and the display end with the run; only
processes started here are ended.

Usage: run_with_display.py PROGRAM [ARGUMENTS...]    exit code: the program's
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import start_xvfb  # noqa: E402

WINE = os.environ.get("TAVRIN_WINE", "wine")
WINESERVER = os.environ.get("TAVRIN_WINESERVER", "wineserver")
WINEBOOT = os.environ.get("TAVRIN_WINEBOOT", "wineboot")
PREFIX = os.environ["TAVRIN_WINDOWS_PREFIX"]


def main():
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANGUAGE", "WAYLAND_DISPLAY")}
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEPREFIX=PREFIX, WINEDEBUG="-all")
    xvfb, env["DISPLAY"] = start_xvfb()

    def wine(*args, timeout=300, out=subprocess.DEVNULL):
        # Never a pipe: a server or desktop process started by this command keeps its output open.
        return subprocess.run(list(args), env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                              timeout=timeout).returncode

    try:
        wine(WINESERVER, "-k")
        wine(WINESERVER, "-w")
        os.makedirs(PREFIX, exist_ok=True)
        if not os.path.exists(os.path.join(PREFIX, "system.reg")):
            wine(WINEBOOT, "-i")
            # Layouts are checked at the dpi they are written for; it is read when the server starts.
            wine(WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96",
                 "/f")
            wine(WINESERVER, "-w")
        with tempfile.TemporaryFile() as output:
            code = wine(WINE, *sys.argv[1:], timeout=None, out=output)
            output.seek(0)
            sys.stdout.buffer.write(output.read())
            sys.stdout.flush()
        return code
    finally:
        wine(WINESERVER, "-k")
        wine(WINESERVER, "-w")
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
