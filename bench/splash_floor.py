#!/usr/bin/env python3
"""The splash against its floor, under Xvfb + openbox (reports only; never fails on a figure).

The floor is bench_qt_floor: a bare Qt window showing one line in the Kai face. Runs alternate
between the floor and the program in one X session, so both meet the same machine; for each, the
time from starting the process to its first window being managed by the window manager, and VmRSS
1 s after that. For the program also the main window's time and VmRSS 1 s after it. Medians, and
each as a ratio to the floor's median of the same run.

Usage: bench/splash_floor.py [--runs N] [--bin PATH] [--floor PATH]
  defaults: $TAVRIN_BIN, and bench_qt_floor beside it in the build tree.
Build both first, e.g.
  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel --target tavrin bench_qt_floor
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import TempDir, XSession  # noqa: E402
from startup import ClientListSpy, status_kib, title  # noqa: E402

MAIN_TITLE = "Tavrin"


def one_run(session, start, wait_main, timeout):
    """Starts a program with start(folder) in an empty folder and follows it to its first window (and
    its main window, "Tavrin", with `wait_main`): {first, rss_first[, main, rss_main]}, in seconds from
    the start and KiB, or {error}."""
    spy = ClientListSpy(session)
    try:
        with TempDir() as cwd:
            started = time.monotonic()
            proc = start(cwd)
            try:
                result = {}
                deadline = time.monotonic() + timeout
                while "first" not in result or (wait_main and "main" not in result):
                    # The first window's memory is read 1 s after it shows even when nothing else
                    # changes by then: read later, it would hold the main window too.
                    sample_at = started + result["first"] + 1.0 if "first" in result and \
                        "rss_first" not in result else None
                    until = deadline if sample_at is None else min(deadline, sample_at)
                    at, new = spy.next_change(max(0.0, until - time.monotonic()))
                    sampled = sample_at is not None and time.monotonic() >= sample_at
                    if sampled:
                        result["rss_first"] = status_kib(proc.pid, "VmRSS")
                    if at is None:
                        if sampled and time.monotonic() < deadline:
                            continue
                        return {"error": f"no window within {timeout} s"}
                    if new:
                        result.setdefault("first", at - started)
                    if wait_main and any(title(session, w) == MAIN_TITLE for w in new):
                        result["main"] = at - started
                for key, at in (("rss_first", result["first"]), ("rss_main", result.get("main"))):
                    if at is not None and key not in result:
                        time.sleep(max(0.0, started + at + 1.0 - time.monotonic()))
                        result[key] = status_kib(proc.pid, "VmRSS")
                return result
            finally:
                proc.terminate()
                proc.wait(30)
    finally:
        spy.close()


def interleave(session, programs, runs, timeout):
    """Runs each of programs ((name, start, wait_main), ...) in turn, `runs` times; prints every run and
    returns {name: [results]}, or None after a run that failed."""
    rows = {name: [] for name, _, _ in programs}
    for i in range(runs):
        for name, start, wait_main in programs:
            r = one_run(session, start, wait_main, timeout)
            if "error" in r:
                print(f"run {i + 1} {name}: {r['error']}", flush=True)
                return None
            rows[name].append(r)
            text = f"first window {r['first'] * 1000:7.1f} ms   VmRSS {r['rss_first'] / 1024:6.1f} MiB"
            if "main" in r:
                text += f"   main window {r['main'] * 1000:7.1f} ms   VmRSS {r['rss_main'] / 1024:6.1f} MiB"
            print(f"run {i + 1:2d} {name:6s}: {text}", flush=True)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--bin", default=os.environ.get("TAVRIN_BIN", ""))
    parser.add_argument("--floor", default="")
    parser.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args()
    if not args.bin or not os.access(args.bin, os.X_OK):
        parser.error("give the program with --bin or TAVRIN_BIN")
    args.bin = os.path.abspath(args.bin)
    if not args.floor:
        args.floor = os.path.join(os.path.dirname(os.path.dirname(args.bin)), "bench", "bench_qt_floor")
    args.floor = os.path.abspath(args.floor)
    if not os.access(args.floor, os.X_OK):
        parser.error(f"no floor program at {args.floor}; build bench_qt_floor or give --floor")

    with XSession() as session:
        programs = [(name, lambda cwd, b=binary: session.start([b], cwd=cwd), wait_main)
                    for name, binary, wait_main in (("floor", args.floor, False), ("tavrin", args.bin, True))]
        rows = interleave(session, programs, args.runs, args.timeout)
    if rows is None:
        return

    def median(name, key):
        return statistics.median(r[key] for r in rows[name])

    floor_time, floor_rss = median("floor", "first"), median("floor", "rss_first")
    print(f"median of {args.runs}, load {os.getloadavg()[0]:.1f}:")
    print(f"  bare Qt window    {floor_time * 1000:7.1f} ms   {floor_rss / 1024:6.1f} MiB")
    for label, time_key, rss_key in (("splash", "first", "rss_first"), ("main window", "main", "rss_main")):
        t, m = median("tavrin", time_key), median("tavrin", rss_key)
        print(f"  {label:17s} {t * 1000:7.1f} ms   {m / 1024:6.1f} MiB   "
              f"ratio: time {t / floor_time:4.2f} x, memory {m / floor_rss:4.2f} x")


if __name__ == "__main__":
    main()
