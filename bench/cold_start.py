#!/usr/bin/env python3
"""Cold start of the game, as a player meets it.

window: from starting `brickvolley play` under Xvfb to the first presented
        frame (the game logs "display: first frame presented" right after it);
script: a whole headless `brickvolley script` run of a script that only
        starts the game, from start to exit.
Each is run ten times (the first of each is a warm-up and not counted);
the median and every run are printed as JSON.

    xvfb-run is not needed: the script starts its own Xvfb.
    bench/cold_start.py --binary build/release/brickvolley
"""
import argparse
import json
import os
import select
import statistics
import subprocess
import tempfile
import time

RUNS = 10
FIRST_FRAME = b"display: first frame presented"


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        if not select.select([read_end], [], [], 20.0)[0]:
            server.kill()
            raise SystemExit("Xvfb did not report a display")
        number += os.read(read_end, 16)
    os.close(read_end)
    return server, ":" + number.decode().strip()


def window_start(binary, env, profile):
    """Seconds from starting the game to its first presented frame."""
    started = time.monotonic()
    game = subprocess.Popen([binary, "--profile", profile, "play"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    seen = b""
    try:
        while FIRST_FRAME not in seen:
            if not select.select([game.stderr], [], [], 20.0)[0]:
                raise SystemExit("no first frame within 20 s")
            chunk = os.read(game.stderr.fileno(), 4096)
            if not chunk:
                raise SystemExit(f"the game ended before its first frame: {seen.decode(errors='replace')}")
            seen += chunk
        return time.monotonic() - started
    finally:
        game.terminate()
        game.wait()


def script_start(binary, env, script):
    started = time.monotonic()
    subprocess.run([binary, "script", script], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    return time.monotonic() - started


def measure(run):
    run()  # warm-up: the file cache, the shader cache
    times = [run() for _ in range(RUNS)]
    return {"median_ms": round(statistics.median(times) * 1e3, 1), "runs_ms": [round(t * 1e3, 1) for t in times]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory(prefix="brickvolley-start-") as folder:
        script = os.path.join(folder, "start.script")
        with open(script, "w") as file:
            file.write("start\n")
        profile = os.path.join(folder, "profile")
        server, display = start_xvfb()
        try:
            env = dict(os.environ, DISPLAY=display)
            for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"):
                env.pop(name, None)
            figures = {
                "window_first_frame": measure(lambda: window_start(binary, env, profile)),
                "script": measure(lambda: script_start(binary, env, script)),
            }
        finally:
            server.terminate()
            server.wait()
    print(json.dumps(figures))


if __name__ == "__main__":
    main()
