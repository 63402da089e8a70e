#!/usr/bin/env python3
"""tavrin.exe under Wine against its floor, on Xvfb + openbox (reports only; never fails on a figure).

The floor is bench_win32_floor.exe: the least a Win32 program does to show one window with one line
of text, in the system's font ("bare") and in the Kai face the splash needs ("kai", as the Qt floor
draws it). Runs alternate between the floors and the program in one X session and one Wine prefix, so
both meet the same machine and the same Wine; for each, the time from `wine PROGRAM` to its first
window being managed by the window manager and the process's VmRSS 1 s after that; for tavrin.exe
also its main window ("Tavrin") and VmRSS 1 s after it. Medians, each as a ratio to the floor's median
of the same run. By default Wine starts cold for every run (its server ended in between), as when a
user starts the program; --warm keeps one server up, which leaves the programs' own share.

Usage: bench/wine_floor.py [--runs N] [--exe PATH] [--floor PATH] [--prefix DIR] [--warm]
  defaults: the stripped build-windows/win32/stage/tavrin.exe users get, bench_win32_floor.exe beside
  the program in build-windows/win32/, and the prefix build-windows/wineprefix-bench (made at the
  first run). Build them first: scripts/windows, or
  cmake --build build-windows --target tavrin_downloads bench_win32_floor
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import splash_floor  # noqa: E402
from harness import XSession  # noqa: E402


class Wine:
    def __init__(self, session, prefix):
        self.env = dict(session.env, WINEPREFIX=prefix, WINEDEBUG="-all")
        self.session = session
        self.prefix = prefix

    def run(self, *args, timeout=600):
        # Through a file, never a pipe: a server started here keeps its descriptors long after.
        with tempfile.TemporaryFile() as out:
            subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                           stderr=subprocess.DEVNULL, timeout=timeout)

    def prepare(self):
        os.makedirs(self.prefix, exist_ok=True)
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            print(f"making the Wine prefix {self.prefix} (once)...", flush=True)
            self.run("wineboot", "-i")
        self.stop()

    def stop(self):
        self.run("wineserver", "-k")
        self.run("wineserver", "-w")

    def start_server(self):
        self.session.start(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL).wait(60)
        self.run("wineboot")  # the prefix's services up, so the first run pays nothing of it

    def start(self, program, cwd):
        return self.session.start(["wine", *program], cwd=cwd, env=self.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)


def main():
    root = os.path.dirname(HERE)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--exe", default=os.path.join(root, "build-windows", "win32", "stage", "tavrin.exe"))
    parser.add_argument("--floor", default=os.path.join(root, "build-windows", "win32", "bench_win32_floor.exe"))
    parser.add_argument("--prefix", default=os.path.join(root, "build-windows", "wineprefix-bench"))
    parser.add_argument("--warm", action="store_true", help="keep one Wine server up for every run")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    for path in (args.exe, args.floor):
        if not os.path.isfile(path):
            parser.error(f"{path} is missing; build tavrin_downloads and bench_win32_floor first")

    with XSession() as session:
        wine = Wine(session, os.path.abspath(args.prefix))
        wine.prepare()
        if args.warm:
            wine.start_server()

        def starter(program):
            def start(cwd):
                if not args.warm:
                    wine.stop()  # Wine starts cold, as for a user starting the program
                return wine.start(program, cwd)
            return start

        floor, exe = os.path.abspath(args.floor), os.path.abspath(args.exe)
        programs = [("bare", starter([floor]), False), ("kai", starter([floor, "kai"]), False),
                    ("tavrin", starter([exe]), True)]
        try:
            rows = splash_floor.interleave(session, programs, args.runs, args.timeout)
        finally:
            wine.stop()
    if rows is None:
        return

    def median(name, key):
        return statistics.median(r[key] for r in rows[name])

    mode = "one Wine server kept up" if args.warm else "Wine started cold each run"
    print(f"median of {args.runs} ({mode}), load {os.getloadavg()[0]:.1f}:")
    floors = {name: (median(name, "first"), median(name, "rss_first")) for name in ("bare", "kai")}
    for name, (t, m) in floors.items():
        print(f"  floor, {name:14s} {t * 1000:7.1f} ms   {m / 1024:6.1f} MiB")
    for label, time_key, rss_key in (("splash", "first", "rss_first"), ("main window", "main", "rss_main")):
        t, m = median("tavrin", time_key), median("tavrin", rss_key)
        ratios = "   ".join(f"{name}: time {t / ft:4.2f} x, memory {m / fm:4.2f} x" for name, (ft, fm) in floors.items())
        print(f"  {label:21s} {t * 1000:7.1f} ms   {m / 1024:6.1f} MiB   {ratios}")
    t = median("tavrin", "main")
    print("  main window against the floor plus the one-second splash: " +
          "   ".join(f"{name}: {t / (ft + 1.0):4.2f} x" for name, (ft, _) in floors.items()))

if __name__ == "__main__":
    main()
