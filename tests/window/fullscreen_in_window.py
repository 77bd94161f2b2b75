#!/usr/bin/env python3
"""F11 twice in a real window under Xvfb, with no window manager: the window
comes back as it was, its size, its place and its picture.

The game starts in a 450x800 window on a 720x1280 screen. F11 asks for full
screen and F11 again for the window; the window must then have its size and
place back, and the menu must be drawn to fit it again, not for the whole
screen and cut off at the window's edges (which is what a renderer that was
not told of the way back draws).

Exits 0 when that holds; otherwise prints the game's log and exits 1.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import WIDTH, Failure, Window, run, start_xvfb, stop  # noqa: E402

SIZE = (450, 800)
# The share of the window's pixels that may differ between two pictures of the menu: the turning gem and
# the pulsing highlight of the newest level move between them; a picture drawn for the whole screen and
# cut off differs almost everywhere.
MOST_CHANGED = 0.06


def geometry(env):
    window_id = run(["xdotool", "search", "--name", "^Brickvolley$"], env).split()[0]
    fields = {}
    for line in run(["xdotool", "getwindowgeometry", "--shell", window_id], env).splitlines():
        key, _, value = line.partition("=")
        fields[key] = int(value)
    return fields["X"], fields["Y"], fields["WIDTH"], fields["HEIGHT"]


def crop(frame, box):
    x, y, width, height = box
    return b"".join(frame[((y + row) * WIDTH + x) * 3:((y + row) * WIDTH + x + width) * 3] for row in range(height))


def changed_share(first, second):
    pixels = len(first) // 3
    changed = sum(1 for index in range(0, len(first), 3)
                  if max(abs(first[index + k] - second[index + k]) for k in range(3)) > 24)
    return changed / pixels


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    shots = Path(args.shots)
    shots.mkdir(parents=True, exist_ok=True)
    log_path = shots / "game.log"
    xvfb = game = None
    with open(log_path, "w") as log, tempfile.TemporaryDirectory(prefix="brickvolley-f11-") as profile:
        try:
            xvfb, display = start_xvfb(log)
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            env.pop("SDL_VIDEODRIVER", None)
            game = subprocess.Popen([args.binary, "play", "--profile", profile, "--window", f"{SIZE[0]}x{SIZE[1]}"],
                                    env=env, stdout=log, stderr=log, start_new_session=True)
            run(["xdotool", "search", "--sync", "--name", "^Brickvolley$"], env, timeout=30.0)
            window = Window(env, shots)
            time.sleep(2.0)  # past the menu's first frames
            before = geometry(env)
            if before[2:] != SIZE:
                raise Failure(f"the window opened at {before[2]}x{before[3]}, not {SIZE[0]}x{SIZE[1]}")
            x, y, width, height = before
            window.move(x + width // 2, y + height // 3)  # the keys go where the pointer is, with no manager
            first = crop(window.frame(), before)
            window.screenshot("before.png")
            for _ in range(2):
                run(["xdotool", "key", "F11"], env)
                time.sleep(1.0)
            after = geometry(env)
            window.screenshot("after.png")
            if after != before:
                raise Failure(f"the window stands at {after}, not where it was, {before}")
            share = changed_share(first, crop(window.frame(), after))
            if share > MOST_CHANGED:
                raise Failure(f"{share:.0%} of the window's picture changed after F11 twice (more than "
                              f"{MOST_CHANGED:.0%}): it is not drawn to fit the window again")
            if game.poll() is not None:
                raise Failure(f"the game exited ({game.returncode})")
        except (Failure, subprocess.SubprocessError) as error:
            stop(game)
            stop(xvfb)
            log.flush()
            print(f"FAILED: {error}\n--- the game's log ---\n{log_path.read_text()}", file=sys.stderr)
            return 1
        stop(game)
        stop(xvfb)
    print("F11 twice gave the window back as it was")
    return 0


if __name__ == "__main__":
    sys.exit(main())
