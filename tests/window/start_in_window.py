#!/usr/bin/env python3
"""The game's start in a real window under Xvfb, on a machine without a sound card.

The first frame is presented before the sound device has been tried: the
device opens off the main thread after it, and the game never waits for it
(here it fails, as a machine without a sound card makes it). Then the window
closes cleanly on a quit.

Exits 0 when all of that holds; otherwise prints the game's log and exits 1.
"""
import argparse
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

FIRST_FRAME = "display: first frame presented"
SOUND = "audio: "


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20.0
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            server.kill()
            raise SystemExit("Xvfb did not report a display within 20 s")
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb exited before reporting a display")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def read_lines_until(stream, wanted, timeout):
    """Lines of the game's log until one holding every text of `wanted` has been seen."""
    lines = []
    pending = b""
    deadline = time.monotonic() + timeout
    while not all(any(text in line for line in lines) for text in wanted):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            break
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            break
        pending += chunk
        *complete, pending = pending.split(b"\n")
        lines += [line.decode(errors="replace") for line in complete]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    server, display = start_xvfb()
    game = None
    try:
        with tempfile.TemporaryDirectory(prefix="brickvolley-start-") as profile:
            env = dict(os.environ, DISPLAY=display, ALSA_CONFIG_PATH="/dev/null")
            for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"):
                env.pop(name, None)
            # ALSA without a configuration, and no sound server: no sound card to be found.
            env["SDL_AUDIODRIVER"] = "alsa"
            # In the sanitizer build, the GL driver and D-Bus leave allocations behind at exit that
            # are theirs, not the game's (the unit tests check the game's own under the leak checker).
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
            game = subprocess.Popen([args.binary, "--profile", profile, "play"], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            lines = read_lines_until(game.stderr, [FIRST_FRAME, SOUND], 30.0)
            frame = next((index for index, line in enumerate(lines) if FIRST_FRAME in line), None)
            sound = next((index for index, line in enumerate(lines) if SOUND in line), None)
            problems = []
            if frame is None:
                problems.append("no first frame was presented")
            if sound is None:
                problems.append("the sound device was never tried")
            if frame is not None and sound is not None and sound < frame:
                problems.append("the sound device was tried before the first frame")
            game.send_signal(signal.SIGTERM)  # the window manager's close: SDL turns it into a quit
            code = game.wait(timeout=20)
            if code != 0:
                problems.append(f"the game ended with code {code} on a quit")
            if problems:
                print("FAILED: " + "; ".join(problems), file=sys.stderr)
                print("\n".join(lines), file=sys.stderr)
                return 1
            print(f"first frame, then: {lines[sound]}")
            return 0
    finally:
        if game is not None and game.poll() is None:
            game.kill()
            game.wait()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
