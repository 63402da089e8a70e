"""Libraries planted in the working folder and beside tavrin.exe, under the names of system libraries
the program loads, are never loaded. Wine is told to prefer such copies to its own, as Windows
prefers whatever it finds first. Each planted copy, once loaded, writes where it was loaded from and
ends the process with 42.

Same prefix and helpers as test_wine_e2e.py; TAVRIN_PLANTED_DLL is the planted library.
"""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_wine_e2e import EXE, MAIN, WINE, Wine, finished  # noqa: E402
from harness import TempDir, XSession, wait_for  # noqa: E402

PLANTED_DLL = os.environ.get("TAVRIN_PLANTED_DLL", "")
# The libraries the program links or opens that are not among Windows' known DLLs, which Windows always
# takes from System32.
PLANTED = ["uxtheme", "msimg32", "comctl32", "oleacc", "windowscodecs"]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class PlantedLibraries(unittest.TestCase):

    def test_libraries_planted_in_the_working_folder_or_beside_the_program_are_not_loaded(self):
        if not PLANTED_DLL:
            raise unittest.SkipTest("TAVRIN_PLANTED_DLL is not set")
        with XSession() as x, TempDir() as folder, TempDir() as program_folder, Wine(x) as wine:
            program_file = os.path.join(program_folder, "tavrin.exe")
            shutil.copy(EXE, program_file)
            for where in (folder, program_folder):
                for name in PLANTED:
                    shutil.copy(PLANTED_DLL, os.path.join(where, name + ".dll"))
            mark = os.path.join(program_folder, "loaded.txt")
            # Wine's own processes start first, without the planted copies preferred.
            wine.windows()
            env = dict(wine.env, WINEDLLOVERRIDES=",".join(PLANTED) + "=n,b", TAVRIN_PLANTED_MARK=windows_path(mark))

            def loaded():
                with open(mark, "rb") as f:
                    return f.read().decode("utf-16-le")

            program = x.start([WINE, program_file], cwd=folder, env=env)
            wait_for(lambda: program.poll() is not None or any(c.visible for c in wine.controls(*MAIN)[:1]),
                     timeout=60, what="the main window or the program's end")
            self.assertFalse(os.path.exists(mark), f"loaded at start: {loaded() if os.path.exists(mark) else ''}")
            self.assertIsNone(program.poll())

            # The pages whose controls and pictures come from the libraries loaded on first use.
            wine.click(wine.control(*MAIN, "關於..."))
            wait_for(lambda: any(c.visible for c in wine.controls("TForm4", "關於...")[:1]) or program.poll() is not None,
                     what="the About window")
            if program.poll() is None:
                wine.click(wine.control("TForm4", "關於...", "退  出"))
                wait_for(lambda: not any(c.visible for c in wine.controls("TForm4", "關於...")[:1]),
                         what="the About window closed")
                wine.click(wine.control(*MAIN, "設定"))
                wine.click(wine.control(*MAIN, "確 定"))
                wine.control(*MAIN, "離開")
                wine.click(wine.control(*MAIN, "離開"))
            code = finished(program, 30)
            self.assertFalse(os.path.exists(mark), f"loaded: {loaded() if os.path.exists(mark) else ''}")
            self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
