#!/usr/bin/env python3
"""Start-up figures of the real program under Xvfb + openbox (reports only; never fails on a figure).

For each run: time from starting the process to the splash window being managed (mapped) by the
window manager, to the main window being managed, and the resident memory (VmRSS) one second after
the main window showed. Window arrival is read from openbox's _NET_CLIENT_LIST as it changes, so
no polling interval blurs the times.

Usage: bench/startup.py [--runs N] [--bin PATH]   (PATH defaults to $TAVRIN_BIN)
Build a Release binary first, e.g.
  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel --target tavrin
"""
import argparse
import os
import re
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import TempDir, XSession  # noqa: E402


class ClientListSpy:
    """Follows the window manager's list of client windows; yields (time, new window ids)."""

    def __init__(self, session):
        self.session = session
        self.proc = subprocess.Popen(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"], env=session.env,
                                     stdout=subprocess.PIPE)
        self.buffer = b""
        self.known = set()
        self.next_change(5.0)  # the list as it stands

    def next_change(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                return None, set()
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                return None, set()
            self.buffer += chunk
        at = time.monotonic()
        line, self.buffer = self.buffer.split(b"\n", 1)
        ids = {int(x, 16) for x in re.findall(rb"0x[0-9a-fA-F]+", line)}
        new = ids - self.known
        self.known = ids
        return at, new

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)


def title(session, window):
    return session.xdotool("getwindowname", window, check=False)


def vm_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return None


def one_run(session, binary):
    spy = ClientListSpy(session)
    try:
        with TempDir() as cwd:
            started = time.monotonic()
            proc = session.start([binary], cwd=cwd)
            splash_at = main_at = None
            while main_at is None:
                at, new = spy.next_change(20.0)
                if at is None:
                    raise RuntimeError("the main window did not show within 20 s")
                for w in new:
                    if title(session, w) == "Tavrin":
                        main_at = at
                    elif splash_at is None:
                        splash_at = at
            time.sleep(1.0)
            rss = vm_rss_kib(proc.pid)
            proc.terminate()
            proc.wait(10)
            return splash_at - started if splash_at else float("nan"), main_at - started, rss
    finally:
        spy.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--bin", default=os.environ.get("TAVRIN_BIN", ""))
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin) if args.bin else ""
    if not args.bin or not os.access(args.bin, os.X_OK):
        parser.error("give the program with --bin or TAVRIN_BIN")

    rows = []
    with XSession() as session:
        for i in range(args.runs):
            splash, main_window, rss = one_run(session, args.bin)
            rows.append((splash, main_window, rss))
            print(f"run {i + 1:2d}: splash {splash * 1000:7.1f} ms   main window {main_window * 1000:7.1f} ms   "
                  f"VmRSS {rss / 1024:6.1f} MiB", flush=True)
    print(f"median of {len(rows)}: splash {statistics.median(r[0] for r in rows) * 1000:.1f} ms   "
          f"main window {statistics.median(r[1] for r in rows) * 1000:.1f} ms   "
          f"VmRSS {statistics.median(r[2] for r in rows) / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
