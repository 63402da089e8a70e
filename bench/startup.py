#!/usr/bin/env python3
"""Start-up figures of the real program under Xvfb + openbox (reports only; never fails on a figure).

For each run: time from starting the process to the splash window being managed (mapped) by the
window manager, to the main window being managed, and the resident memory (VmRSS) one second after
the main window showed, with its peak (VmHWM). Window arrival is read from openbox's _NET_CLIENT_LIST
as it changes, so no polling interval blurs the times.

A table can be given to start with (the built-in one is written when none is):
  quantities:N     N quantities of one unit each
  one-quantity:MB  one quantity with as many units as fill MB megabytes
and hostile ones, whose first window is the error box (its time is "window"; the main window
follows once the box is closed):
  fields:N         a first line with N extra fields (",x" N times)
  digits:N         a ratio of N digits
  line:MB          a single line of MB megabytes
  sparse:MB        a sparse file of MB megabytes that reads as NULs
With --settings the run then presses 設定 once the program is idle and reports the time until it is
idle again in settings mode, and the peak memory against the file's size.

Usage: bench/startup.py [--runs N] [--bin PATH] [--table TABLE] [--settings]   (PATH defaults to $TAVRIN_BIN)
       bench/startup.py --suite [--runs N] [--bin PATH]   (the built-in table, 10,000 and 100,000
           one-unit quantities, settings mode on a 7 MB quantity, and the hostile tables above)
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


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def wait_idle(pid, timeout, quiet=0.5):
    """Waits until the process has used no CPU for `quiet` seconds; returns when it became idle."""
    deadline = time.monotonic() + timeout
    last, last_change = cpu_ticks(pid), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = cpu_ticks(pid)
        if now != last:
            last, last_change = now, time.monotonic()
        elif time.monotonic() - last_change >= quiet:
            return last_change
    raise RuntimeError(f"the program was still busy after {timeout} s")


def write_table(folder, table):
    """Writes Unit.Txt for a table description; returns its size in bytes (0 for the built-in table)."""
    if table == "default":
        return 0
    kind, _, amount = table.partition(":")
    path = os.path.join(folder, "Unit.Txt")
    first = "長度,公尺(m),1,0,9.99999E99,0\r\n".encode("cp950")
    if kind == "sparse":
        with open(path, "wb") as f:
            f.truncate(int(float(amount) * 1024 * 1024))
        return os.path.getsize(path)
    if kind in ("fields", "digits", "line"):
        n = int(float(amount) * 1024 * 1024) if kind == "line" else int(amount)
        with open(path, "wb") as f:
            if kind == "fields":
                f.write(first[:-2] + b",x" * n + b"\r\n")
            elif kind == "digits":
                f.write(first + "長度,長,1".encode("cp950") + b"0" * n + b",0,9.99999E99,0\r\n")
            else:
                f.write(b"x" * n)
        return os.path.getsize(path)
    if kind == "quantities":
        lines = (f"量別{i:06d},單位,1,0,9.99999E99,0\r\n" for i in range(int(amount)))
    elif kind == "one-quantity":
        size = int(float(amount) * 1024 * 1024)
        line_size = len(f"長度,單位{0:07d},1.5,0,9.99999E99,0\r\n".encode("cp950"))
        lines = (f"長度,單位{i:07d},1.5,0,9.99999E99,0\r\n" for i in range(size // line_size))
    else:
        raise SystemExit(f"unknown table {table!r}")
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp950"))
    return os.path.getsize(path)


def one_run(session, binary, table, settings, timeout):
    spy = ClientListSpy(session)
    try:
        with TempDir() as cwd:
            size = write_table(cwd, table)
            started = time.monotonic()
            proc = session.start([binary], cwd=cwd)
            splash_at = window_at = main_at = None
            main = None
            while main_at is None:
                at, new = spy.next_change(timeout)
                if at is None:
                    proc.kill()
                    proc.wait(10)
                    return {"size": size, "error": f"no main window within {timeout} s"}
                for w in new:
                    if title(session, w) != "Tavrin":
                        splash_at = splash_at or at
                        continue
                    window_at = window_at or at
                    if "DIALOG" in session.xprop(w, "_NET_WM_WINDOW_TYPE"):
                        session.xdotool("key", "--window", str(w), "Return")  # the error box
                    else:
                        main_at, main = at, w
            result = {"size": size, "splash": splash_at - started if splash_at else float("nan"),
                      "window": window_at - started, "main": main_at - started}
            if settings:
                wait_idle(proc.pid, timeout)
                clicked = time.monotonic()
                # 設定, the second button of the toolbar; the harness reads no pixels, so the click is
                # placed by the layout.
                x, y = session.scaled(50), session.scaled(16)
                session.xdotool("mousemove", "--window", str(main), str(x), str(y), "click", "1")
                result["settings"] = wait_idle(proc.pid, timeout) - clicked
            else:
                time.sleep(1.0)
            result["rss"] = status_kib(proc.pid, "VmRSS")
            result["peak"] = status_kib(proc.pid, "VmHWM")
            proc.terminate()
            proc.wait(10)
            return result
    finally:
        spy.close()


def describe(r):
    if "error" in r:
        return r["error"]
    text = (f"splash {r['splash'] * 1000:7.1f} ms   first window {r['window'] * 1000:8.1f} ms   "
            f"main window {r['main'] * 1000:8.1f} ms   "
            f"VmRSS {r['rss'] / 1024:7.1f} MiB   peak {r['peak'] / 1024:7.1f} MiB")
    if "settings" in r:
        text += f"   settings {r['settings'] * 1000:8.1f} ms"
    if r["size"]:
        text += f"   peak/file {r['peak'] * 1024 / r['size']:5.2f}"
    return text


def run_case(session, binary, table, runs, settings, timeout):
    size_note = ""
    rows = []
    for i in range(runs):
        r = one_run(session, binary, table, settings, timeout)
        rows.append(r)
        if r["size"]:
            size_note = f" ({r['size'] / 1e6:.2f} MB)"
        print(f"{table}{size_note} run {i + 1:2d}: {describe(r)}", flush=True)
        if "error" in r:
            return
    keys = [k for k in ("splash", "window", "main", "rss", "peak", "settings") if k in rows[0]]
    median = {k: statistics.median(r[k] for r in rows) for k in keys}
    median["size"] = rows[0]["size"]
    print(f"{table}{size_note} median of {len(rows)}: {describe(median)}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, help="runs of each case (9; in the suite, its own count)")
    parser.add_argument("--bin", default=os.environ.get("TAVRIN_BIN", ""))
    parser.add_argument("--table", default="default",
                        help="default, quantities:N, one-quantity:MB, fields:N, digits:N, line:MB or sparse:MB")
    parser.add_argument("--settings", action="store_true", help="also enter settings mode")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds to wait for each step")
    parser.add_argument("--suite", action="store_true", help="the standard set of cases")
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin) if args.bin else ""
    if not args.bin or not os.access(args.bin, os.X_OK):
        parser.error("give the program with --bin or TAVRIN_BIN")

    cases = [(args.table, args.runs or 9, args.settings)]
    if args.suite:
        # The largest quantity a table file may hold (8 MiB), and the hostile files of the refusals.
        cases = [("default", 9, False), ("quantities:10000", 3, False), ("quantities:100000", 3, False),
                 ("one-quantity:7", 3, True), ("fields:1000000", 3, False), ("digits:1000000", 3, False),
                 ("line:50", 3, False), ("sparse:2048", 3, False)]
        cases = [(table, args.runs or runs, settings) for table, runs, settings in cases]
    with XSession() as session:
        for table, runs, settings in cases:
            run_case(session, args.bin, table, runs, settings, args.timeout)


if __name__ == "__main__":
    main()
