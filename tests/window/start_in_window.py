#!/usr/bin/env python3
"""The game's start in a real window under Xvfb, on a machine without a sound card.

The first frame is presented before the sound device has been tried: the
device opens off the main thread after it, and the game never waits for it
(here it fails, as a machine without a sound card makes it). Then the window
closes cleanly on a quit.

Exits 0 when all of that holds; otherwise prints the game's log and exits 1.
"""
import os
import select
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import Failure, run_test  # noqa: E402

FIRST_FRAME = "display: first frame presented"
SOUND = "audio: "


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


def start(args, session):
    profile = session.folder("brickvolley-start-")
    session.start_x()
    # ALSA without a configuration, and no sound server: no sound card to be found.
    env = dict(session.env, ALSA_CONFIG_PATH="/dev/null", SDL_AUDIODRIVER="alsa")
    # The game's log is read here as it comes, so it goes to a pipe rather than the session's log.
    game = session.launch_piped([args.binary, "--profile", str(profile), "play"], env)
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
        raise Failure("; ".join(problems) + "\n" + "\n".join(lines))
    return f"first frame, then: {lines[sound]}"


if __name__ == "__main__":
    sys.exit(run_test(__doc__, start, "start.log"))
