#!/usr/bin/env python3
"""A new player's first minutes in the real game window under Xvfb.

Launch on a fresh profile, the menu, level 1 from the level list with its
hint, a volley, Escape to pause and Escape to go on, the level played to a
win, the end panel, Next, level 2 lost at the danger line, a continue paid
with the first win's diamonds, the pause panel's way back to the menu, and
the exit dialog's Quit. Level 1 is the game's own; level 2 is one made to be
lost at once (bricks at both edges of the lowest row). The mouse and the
keys go through the game's own SDL event path (xdotool); what the window
shows is read from its pixels, the profile's preference store and the
game's debug log.

Exits 0 when every step happened as a player would expect; otherwise prints
what was seen and exits 1.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from play_level_in_window import (  # noqa: E402  (the shared helpers)
    Failure, Window, aim_points, board_steps, launch_point, read_prefs, remaining_bricks, run, settle, shoot,
    start_xvfb, stop, wait_for, won, write_losing_levels, WIDTH, HEIGHT, RECALL_BUTTON, BOTTOM_BAR,
    NEXT_BUTTON_BELOW_REWARD, PAY_BUTTON_WITH_VIDEO, STRAIGHT_UP, START_EFFECT_SECONDS, PANEL_SECONDS)

# Where things stand in the 720 x 1280 window (the logical frame, one pixel each).
LEVEL_ONE = (88, 399)            # the first level button of the menu's list
PAUSE_BUTTON = (64, 70)
CONTINUE_PROBE = (174, 470)      # inside the pause panel's Continue button, left of its icon
PAUSE_MENU_BUTTON = (510, 620)   # the pause panel's Menu button
LEAVE_YES = (480, 700)           # the leave dialog's Menu button
EXIT_QUIT = (480, 700)           # the exit dialog's Quit button

ACCENT = (0x4c, 0xc9, 0xf0)      # the game's cyan


def pixel(window, point):
    frame = window.frame()
    x, y = point
    at = (y * WIDTH + x) * 3
    return tuple(frame[at:at + 3])


def near(colour, wanted, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def paused(window):
    return near(pixel(window, CONTINUE_PROBE), ACCENT)


def logged(log_path, text, after=0):
    """Whether the game's output holds `text` past byte `after`."""
    try:
        return text in log_path.read_text(errors="replace")[after:]
    except OSError:
        return False


def log_size(log_path):
    try:
        return len(log_path.read_text(errors="replace"))
    except OSError:
        return 0


def press_key(window, key):
    run(["xdotool", "key", "--clearmodifiers", key], window.env)
    time.sleep(0.15)


def tap(window, point):
    window.move(*point)
    window.button("mousedown")
    window.button("mouseup")


def play_turn(window, game, profile, prefs, turn):
    """One aimed volley at the lowest brick; returns the prefs once the turn is over."""
    bricks = remaining_bricks(prefs)
    if not bricks:
        raise Failure("the saved board has no brick left but the level is not won")
    launch = launch_point(prefs)
    target = min(bricks, key=lambda b: (b[1], abs(b[0] - launch[0])))
    points = aim_points(launch, target[:2])
    if len(points) < 2:
        raise Failure(f"no aim above the lowest aim line from {launch} to {target}")
    steps_before = board_steps(prefs)
    idle_bar = window.rows(window.frame(), *BOTTOM_BAR)
    window.move(*points[0])
    window.button("mousedown")
    for point in points[1:]:
        window.move(*point)
    window.button("mouseup")
    wait_for(lambda: window.rows(window.frame(), *BOTTOM_BAR) != idle_bar or won(read_prefs(profile)),
             10.0, game, f"the volley of turn {turn} to leave")
    started = time.monotonic()
    recalled = False
    while True:
        prefs = read_prefs(profile) or prefs
        if won(prefs) or board_steps(prefs) > steps_before:
            return prefs
        if game.poll() is not None:
            raise Failure(f"the game exited with {game.returncode} during turn {turn}")
        if time.monotonic() - started > 60:
            raise Failure(f"turn {turn} did not end")
        if not recalled and time.monotonic() - started > 30:
            tap(window, RECALL_BUTTON)
            recalled = True
        time.sleep(0.1)


def first_minutes(args, shots, log_path, log):
    profile = Path(tempfile.mkdtemp(prefix="brickvolley-profile-"))
    # The game's own level 1, and a level 2 made to be lost at once.
    data = profile / "levels"
    write_losing_levels(data)
    game_data = Path(__file__).resolve().parents[2] / "data"
    shutil.copy2(game_data / "mapdata1.txt", data / "mapdata1.txt")
    (data / "ball_starting.txt").write_text((game_data / "ball_starting.txt").read_text().splitlines()[0] + "\n5\n")
    xvfb, game, window = None, None, None
    seen = []
    started = time.monotonic()
    try:
        xvfb, display = start_xvfb(log)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        # The game quits on its own here, so a sanitizer build checks for leaks at its exit; the X, GL and
        # desktop-bus libraries keep a few allocations to the end that no program can free. Memory errors
        # are still caught, and the unit tests check the game's own code for leaks.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        window = Window(env, shots)
        game = subprocess.Popen([args.binary, "play", "--profile", str(profile), "--window", f"{WIDTH}x{HEIGHT}",
                                 "--data", str(data), "--network", "online"],
                                env=env, stdout=log, stderr=log, start_new_session=True)
        run(["xdotool", "search", "--sync", "--name", "^Brickvolley$"], env, timeout=30.0)

        # The menu, with level 1 open and highlighted.
        wait_for(lambda: logged(log_path, "scene 2 loaded"), 30.0, game, "the menu")
        settle(window)
        window.screenshot("menu-first-start.png")
        seen.append("menu")
        tap(window, LEVEL_ONE)
        prefs = wait_for(lambda: (lambda p: p if p and p.get("h") and int(p.get("e", 0)) == 1 else None)(
            read_prefs(profile)), 30.0, game, "level 1 to start from the level list")
        settle(window)
        window.screenshot("level-1-hint.png")
        seen.append("level 1")

        # A volley, then Escape pauses and Escape goes on.
        prefs = play_turn(window, game, profile, prefs, 1)
        seen.append("a volley")
        mark = log_size(log_path)
        press_key(window, "Escape")
        wait_for(lambda: paused(window), 10.0, game, "Escape to open the pause panel")
        window.screenshot("escape-pauses.png")
        press_key(window, "Escape")
        wait_for(lambda: not paused(window), 10.0, game, "a second Escape to close the pause panel")
        seen.append("Escape pauses and resumes")
        if logged(log_path, "scene", mark):
            raise Failure("Escape changed the scene")

        # The rest of level 1, to the win and its end panel.
        turn = 1
        while not won(prefs):
            turn += 1
            if turn > args.max_turns or time.monotonic() - started > args.max_seconds:
                raise Failure(f"level 1 not won after {turn} turns")
            prefs = play_turn(window, game, profile, prefs, turn)
        time.sleep(PANEL_SECONDS)  # the end panel lights its stars one by one
        window.screenshot("first-win.png")
        seen.append(f"won level 1 in {turn} turns")
        if int((read_prefs(profile) or {}).get("1", 0)) < 1:
            raise Failure("the win of level 1 kept no stars")

        # Next: level 2 starts in the same scene.
        mark = log_size(log_path)
        tap(window, NEXT_BUTTON_BELOW_REWARD)
        prefs = wait_for(lambda: (lambda p: p if p and int(p.get("e", 0)) == 2 and int(p.get("j", 0)) == 1 else None)(
            read_prefs(profile)), 15.0, game, "Next to start level 2")
        if logged(log_path, "scene 1 loaded", mark):
            raise Failure("Next loaded the play scene again instead of starting the level in it")
        time.sleep(START_EFFECT_SECONDS)
        window.screenshot("level-2.png")
        seen.append("Next starts level 2")

        # A miss up the empty middle: the bricks step down to the danger line and the continue offer comes.
        before = prefs.get("h")
        shoot(window, STRAIGHT_UP)
        wait_for(lambda: (lambda p: p and int(p.get("j", 1)) == 0 and int(p.get("b", 0)) == 2)(read_prefs(profile)),
                 20.0, game, "the bricks to reach the danger line")
        time.sleep(1.5)
        window.screenshot("continue-offer.png")
        seen.append("level 2 lost at the danger line")
        tap(window, PAY_BUTTON_WITH_VIDEO)
        wait_for(lambda: (lambda p: p and int(p.get("j", 0)) == 1 and p.get("h") != before)(read_prefs(profile)),
                 10.0, game, "the continue to lift the board")
        time.sleep(1.0)
        window.screenshot("after-continue.png")
        seen.append("a continue for 5 diamonds")

        # Back to the menu through the pause panel.
        tap(window, PAUSE_BUTTON)
        wait_for(lambda: paused(window), 10.0, game, "the pause button")
        tap(window, PAUSE_MENU_BUTTON)
        time.sleep(0.3)
        mark = log_size(log_path)
        tap(window, LEAVE_YES)
        wait_for(lambda: logged(log_path, "scene 2 loaded", mark), 15.0, game, "the leave dialog to open the menu")
        settle(window)
        window.screenshot("menu-after-level-2.png")
        seen.append("back to the menu")

        # Escape opens the exit dialog; Quit ends the game with code 0.
        press_key(window, "Escape")
        time.sleep(0.5)
        window.screenshot("exit-dialog.png")
        tap(window, EXIT_QUIT)
        try:
            code = game.wait(15.0)
        except subprocess.TimeoutExpired:
            raise Failure("the exit dialog's Quit did not end the game")
        if code != 0:
            raise Failure(f"the game quit with code {code}")
        prefs = read_prefs(profile)
        if not prefs or int(prefs.get("b", 0)) != 2 or int(prefs.get("1", 0)) < 1:
            raise Failure(f"the win of level 1 was not kept: {prefs}")
        seen.append("Quit")
        print("; ".join(seen) + f" in {time.monotonic() - started:.1f} s; screenshots in {shots}", flush=True)
        return True
    except (Failure, subprocess.SubprocessError, OSError, ValueError) as error:
        print(f"FAILED: {error}", file=sys.stderr)
        print(f"seen: {seen}", file=sys.stderr)
        print(f"last prefs: {read_prefs(profile)}", file=sys.stderr)
        if window is not None and xvfb is not None and xvfb.poll() is None:
            try:
                window.screenshot("failure.png")
            except (Failure, subprocess.SubprocessError, OSError):
                pass
        return False
    finally:
        stop(game)
        stop(xvfb)
        shutil.rmtree(profile, ignore_errors=True)


def main():
    root = Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=str(root / "build" / "release" / "brickvolley"))
    parser.add_argument("--shots", help="folder for the screenshots (default: a new temporary folder)")
    parser.add_argument("--max-turns", type=int, default=25)
    parser.add_argument("--max-seconds", type=float, default=150.0)
    args = parser.parse_args()

    shots = Path(args.shots) if args.shots else Path(tempfile.mkdtemp(prefix="brickvolley-shots-"))
    shots.mkdir(parents=True, exist_ok=True)
    log_path = shots / "new-player-game.log"
    with open(log_path, "w") as log:
        ok = first_minutes(args, shots, log_path, log)
    if not ok:
        print(f"game and X server output: {log_path}", file=sys.stderr)
        print(log_path.read_text()[-3000:], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
