#!/usr/bin/env python3
"""A level played through ten board steps on a disk whose every sync takes 50 ms longer.

The shim (bench/slow_sync_shim.cpp, built as libbrickvolley_slow_sync.so; `make bench-slow-sync`) delays fsync and fdatasync.
Each run plays level 1 headless on a profile made beforehand: ten turns, each ending in a board step and
its save, then a dump, then quit. Two times are taken per run: until the dump line (the level's play,
every save of it included) and until the process ends (the last commit at quit, and closing the file).
Runs alternate with and without the shim; the medians and the differences are printed as JSON.

    bench/slow_sync.py --binary build/release/brickvolley --shim build/release/bench/libbrickvolley_slow_sync.so
"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile
import time

RUNS = 7


def script(turns):
    lines = ["start 1"]
    for turn in range(turns):
        lines += ["press %s 0" % ("0.4" if turn % 2 else "-0.6"), "release", "wait 3"]
    lines += ["dump", "quit"]
    return "\n".join(lines) + "\n"


def run(binary, profile, script_file, environment):
    start = time.monotonic()
    process = subprocess.Popen([binary, "--profile", profile, "script", script_file], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=environment)
    played = None
    for line in process.stdout:
        if line.startswith(b"{"):
            played = time.monotonic() - start
    process.wait()
    ended = time.monotonic() - start
    if process.returncode != 0 or played is None:
        raise SystemExit("the run failed (exit %d)" % process.returncode)
    return played, ended


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--delay-ms", type=int, default=50)
    parser.add_argument("--turns", type=int, default=10)
    arguments = parser.parse_args()
    base = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    slow = dict(base, LD_PRELOAD=os.path.abspath(arguments.shim), BRICKVOLLEY_SYNC_DELAY_MS=str(arguments.delay_ms))
    with tempfile.TemporaryDirectory(prefix="brickvolley-slow-sync-") as folder:
        script_file = os.path.join(folder, "level.script")
        with open(script_file, "w") as out:
            out.write(script(arguments.turns))
        times = {"plain": [], "slow": []}
        for index in range(RUNS + 1):
            for kind, environment in (("plain", base), ("slow", slow)):
                profile = os.path.join(folder, "%s-%d" % (kind, index))
                # The profile and its key exist before the timed run, as for a returning player.
                subprocess.run([arguments.binary, "--profile", profile, "script", os.devnull], env=base, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                played, ended = run(arguments.binary, profile, script_file, environment)
                if index > 0:  # the first pair warms the caches up
                    times[kind].append((played, ended))
    report = {"turns": arguments.turns, "sync_delay_ms": arguments.delay_ms, "runs": RUNS}
    for kind, pairs in times.items():
        report[kind] = {"played_ms": round(statistics.median(p for p, _ in pairs) * 1000, 1),
                        "ended_ms": round(statistics.median(e for _, e in pairs) * 1000, 1)}
    report["played_extra_ms"] = round(report["slow"]["played_ms"] - report["plain"]["played_ms"], 1)
    report["quit_extra_ms"] = round((report["slow"]["ended_ms"] - report["slow"]["played_ms"]) -
                                    (report["plain"]["ended_ms"] - report["plain"]["played_ms"]), 1)
    print(json.dumps(report))


if __name__ == "__main__":
    main()
