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
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import (  # noqa: E402
    ACCENT, BOTTOM_BAR, NEXT_BUTTON_BELOW_REWARD, PANEL_SECONDS, PAY_BUTTON_WITH_VIDEO, RECALL_BUTTON, ROOT,
    START_EFFECT_SECONDS, STRAIGHT_UP, Failure, aim_points, board_steps, lowest_brick, near, read_prefs,
    run_test, wait_for, won, write_losing_levels)

# Where things stand in the 720 x 1280 window (the logical frame, one pixel each).
LEVEL_ONE = (88, 399)            # the first level button of the menu's list
PAUSE_BUTTON = (64, 70)
CONTINUE_PROBE = (174, 470)      # inside the pause panel's Continue button, left of its icon
PAUSE_MENU_BUTTON = (510, 620)   # the pause panel's Menu button
LEAVE_YES = (480, 700)           # the leave dialog's Menu button
EXIT_QUIT = (480, 700)           # the exit dialog's Quit button


def paused(window):
    return near(window.pixel(CONTINUE_PROBE), ACCENT)


def play_turn(window, game, profile, prefs, turn):
    """One aimed volley at the lowest brick; returns the prefs once the turn is over."""
    target, launch = lowest_brick(prefs)
    points = aim_points(launch, target[:2])
    if len(points) < 2:
        raise Failure(f"no aim above the lowest aim line from {launch} to {target}")
    steps_before = board_steps(prefs)
    idle_bar = window.rows(window.frame(), *BOTTOM_BAR)
    window.drag(points)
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
            window.tap(RECALL_BUTTON)
            recalled = True
        time.sleep(0.1)


def first_minutes(args, session):
    profile = session.folder("brickvolley-profile-")
    # The game's own level 1, and a level 2 made to be lost at once.
    data = profile / "levels"
    write_losing_levels(data)
    game_data = ROOT / "data"
    shutil.copy2(game_data / "mapdata1.txt", data / "mapdata1.txt")
    (data / "ball_starting.txt").write_text((game_data / "ball_starting.txt").read_text().splitlines()[0] + "\n5\n")
    seen = []
    started = time.monotonic()
    try:
        game = session.launch(profile, "--data", str(data), "--network", "online")
        window = session.window

        # The menu, with level 1 open and highlighted.
        wait_for(lambda: session.logged("scene 2 loaded"), 30.0, game, "the menu")
        window.settle()
        window.screenshot("menu-first-start.png")
        seen.append("menu")
        window.tap(LEVEL_ONE)
        prefs = wait_for(lambda: (lambda p: p if p and p.get("h") and int(p.get("e", 0)) == 1 else None)(
            read_prefs(profile)), 30.0, game, "level 1 to start from the level list")
        window.settle()
        window.screenshot("level-1-hint.png")
        seen.append("level 1")

        # A volley, then Escape pauses and Escape goes on.
        prefs = play_turn(window, game, profile, prefs, 1)
        seen.append("a volley")
        mark = session.log_size()
        window.key("Escape")
        wait_for(lambda: paused(window), 10.0, game, "Escape to open the pause panel")
        window.screenshot("escape-pauses.png")
        window.key("Escape")
        wait_for(lambda: not paused(window), 10.0, game, "a second Escape to close the pause panel")
        seen.append("Escape pauses and resumes")
        if session.logged("scene", mark):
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
        mark = session.log_size()
        window.tap(NEXT_BUTTON_BELOW_REWARD)
        prefs = wait_for(lambda: (lambda p: p if p and int(p.get("e", 0)) == 2 and int(p.get("j", 0)) == 1 else None)(
            read_prefs(profile)), 15.0, game, "Next to start level 2")
        if session.logged("scene 1 loaded", mark):
            raise Failure("Next loaded the play scene again instead of starting the level in it")
        time.sleep(START_EFFECT_SECONDS)
        window.screenshot("level-2.png")
        seen.append("Next starts level 2")

        # A miss up the empty middle: the bricks step down to the danger line and the continue offer comes.
        before = prefs.get("h")
        window.drag(STRAIGHT_UP)
        wait_for(lambda: (lambda p: p and int(p.get("j", 1)) == 0 and int(p.get("b", 0)) == 2)(read_prefs(profile)),
                 20.0, game, "the bricks to reach the danger line")
        time.sleep(1.5)
        window.screenshot("continue-offer.png")
        seen.append("level 2 lost at the danger line")
        window.tap(PAY_BUTTON_WITH_VIDEO)
        wait_for(lambda: (lambda p: p and int(p.get("j", 0)) == 1 and p.get("h") != before)(read_prefs(profile)),
                 10.0, game, "the continue to lift the board")
        time.sleep(1.0)
        window.screenshot("after-continue.png")
        seen.append("a continue for 5 diamonds")

        # Back to the menu through the pause panel.
        window.tap(PAUSE_BUTTON)
        wait_for(lambda: paused(window), 10.0, game, "the pause button")
        window.tap(PAUSE_MENU_BUTTON)
        time.sleep(0.3)
        mark = session.log_size()
        window.tap(LEAVE_YES)
        wait_for(lambda: session.logged("scene 2 loaded", mark), 15.0, game, "the leave dialog to open the menu")
        window.settle()
        window.screenshot("menu-after-level-2.png")
        seen.append("back to the menu")

        # Escape opens the exit dialog; Quit ends the game with code 0.
        window.key("Escape")
        time.sleep(0.5)
        window.screenshot("exit-dialog.png")
        window.tap(EXIT_QUIT)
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
        return "; ".join(seen)
    except Failure:
        print(f"seen: {seen}", file=sys.stderr)
        print(f"last prefs: {read_prefs(profile)}", file=sys.stderr)
        raise


def arguments(parser):
    parser.add_argument("--max-turns", type=int, default=25)
    parser.add_argument("--max-seconds", type=float, default=150.0)


if __name__ == "__main__":
    sys.exit(run_test(__doc__, first_minutes, "new-player-game.log", arguments))
