#!/usr/bin/env python3
"""Plays the game in the real window under Xvfb.

Three scenarios:
  win                 level 1 of the game's own data, played to a win;
  win-watch           the same win, then its best run watched from the end
                      panel's Watch at 3x: it ends as recorded, and Escape
                      brings the panel back with nothing of the player's
                      changed;
  lose-continue-win   on levels of its own: a first win (three stars, the
                      reward), then a level whose bricks reach the danger
                      line, a continue paid with the reward's diamonds, and
                      that level won after it.

The mouse is driven with xdotool, so every press and drag goes through the
game's own SDL event path. The window only shows pixels, so the launch point
and the remaining bricks are read back from the profile's preference store,
which the game commits at the end of every frame.

Exits 0 only when the scenario ends as it should; anything else prints what
was seen and exits 1.
"""
import json
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import (  # noqa: E402
    BOTTOM_BAR, NEXT_BUTTON_BELOW_REWARD, PANEL_SECONDS, PAY_BUTTON_WITH_VIDEO, PLAY_BUTTON, PLAY_BOTTOM,
    PLAY_TOP, RECALL_BUTTON, START_EFFECT_SECONDS, STRAIGHT_UP, WATCH_BUTTON, WATCH_SPEED_BUTTON, WIDTH, Failure,
    aim_points, board_steps, lowest_brick, read_prefs, run_test, saved_level, to_window, wait_for, won,
    write_losing_levels)

WIN_LEVEL_UNLOCKED = 2


def ball_between(frame, idle, launch, target):
    """True once something crosses the middle of the aim, where only a ball of the volley can be."""
    x, y = to_window((launch[0] + target[0]) / 2, (launch[1] + target[1]) / 2)
    for row in range(max(y - 50, PLAY_TOP), min(y + 50, PLAY_BOTTOM)):
        start = (row * WIDTH + max(x - 30, 0)) * 3
        end = (row * WIDTH + min(x + 30, WIDTH)) * 3
        if frame[start:end] != idle[start:end]:
            return True
    return False


def play_turns(window, game, profile, args, prefs, deadline, done, unlocked, shots_of_turn):
    """Aims at the lowest brick, turn after turn, until done(prefs); returns the last prefs and the turns."""
    turns = 0
    while not done(prefs):
        if turns >= args.max_turns or time.monotonic() > deadline:
            raise Failure(f"not done after {turns} turns")
        target, launch = lowest_brick(prefs)
        points = aim_points(launch, target[:2])
        if len(points) < 2:
            raise Failure(f"no aim above the lowest aim line from {launch} to {target}")
        turns += 1
        saved_before = prefs.get("h")
        idle = window.frame()
        idle_bar = window.rows(idle, *BOTTOM_BAR)

        window.move(*points[0])
        window.button("mousedown")
        for point in points[1:]:
            window.move(*point)
        shots_of_turn(turns, "aiming")
        window.button("mouseup")
        print(f"turn {turns}: launch ({launch[0]:.2f}, {launch[1]:.2f}) -> brick at "
              f"({target[0]:.2f}, {target[1]:.2f}) numbered {target[2]}, pointer {points[-1]}", flush=True)

        # The slider gives way to the recall button as soon as the volley leaves.
        wait_for(lambda: window.rows(window.frame(), *BOTTOM_BAR) != idle_bar or won(read_prefs(profile), unlocked),
                 10.0, game, "the volley to leave after the release")
        if shots_of_turn(turns, "volley?"):
            wait_for(lambda: ball_between(window.frame(), idle, launch, target[:2]) or
                     won(read_prefs(profile), unlocked), 10.0, game, "a ball halfway along the aim")
            shots_of_turn(turns, "volley")

        recalled = False
        turn_started = time.monotonic()
        while True:
            prefs = read_prefs(profile) or prefs
            # Every board step saves the board anew.
            if done(prefs) or prefs.get("h") != saved_before:
                break
            if game.poll() is not None:
                raise Failure(f"the game exited with {game.returncode} during turn {turns}")
            if time.monotonic() > deadline:
                raise Failure(f"turn {turns} had not ended when the time ran out")
            if not recalled and time.monotonic() - turn_started > args.recall_after:
                # A ball stuck bouncing sideways is what the recall button is for.
                print(f"turn {turns}: recalling the balls after {args.recall_after:.0f} s", flush=True)
                window.tap(RECALL_BUTTON)
                recalled = True
            time.sleep(0.1)
        shots_of_turn(turns, "step")
    return prefs, turns


def first_save_of(level, profile, game):
    return wait_for(lambda: saved_level(profile, level), 30.0, game, f"the first save of level {level}")


def scenario_win(args, window, game, profile):
    prefs = first_save_of(1, profile, game)
    # The level's opening effect covers the board for a moment; the first shots should show the board.
    window.settle()
    window.screenshot("start.png")

    def shots_of_turn(turn, moment):
        if moment == "aiming" and turn == 1:
            window.screenshot("aiming.png")
        if moment == "volley?":
            return turn == 1
        if moment == "volley":
            window.screenshot("volley.png")
        if moment == "step" and not won(read_prefs(profile)) and board_steps(read_prefs(profile) or {}) == 1:
            window.screenshot("board-step.png")
        return False

    deadline = time.monotonic() + args.max_seconds
    prefs, turns = play_turns(window, game, profile, args, prefs, deadline, won, WIN_LEVEL_UNLOCKED, shots_of_turn)
    time.sleep(PANEL_SECONDS)  # the end panel's banner keeps gleaming, so it never settles: wait for its stars
    window.screenshot("win.png")
    verified = verify_kept_replay(args, profile)
    return f"won level 1 in {turns} turns; its replay plays back to the same win and score {verified['score']}"


def verify_kept_replay(args, profile):
    """The win was kept as the level's best replay; played headless it comes to the same end, score and board,
    although the window's frames came at the display's pace and the pointer through the window system."""
    replay = profile / "replays" / "1-best.bvreplay"
    if not replay.is_file():
        raise Failure(f"the win left no replay at {replay}")
    done = subprocess.run([args.binary, "replay", str(replay), "--verify"], capture_output=True, text=True,
                          timeout=60)
    line = json.loads(done.stdout.splitlines()[0]) if done.stdout.strip() else {}
    if done.returncode != 0 or not line.get("matches") or not line.get("won"):
        raise Failure(f"the replay of the win does not play back as played: {done.stdout} {done.stderr}")
    return line


def watch_the_win(args, session, window, game, profile, score):
    """Watch on the end panel plays the win just kept, here at 3x; it must end as it was recorded, and Escape
    must bring back the panel with the player's preferences as they were."""
    before = read_prefs(profile)
    mark = session.log_size()
    window.tap(WATCH_BUTTON)
    wait_for(lambda: session.logged("watching the best run of level 1", mark), 5.0, game, "the watch to start")
    time.sleep(START_EFFECT_SECONDS)
    window.tap(WATCH_SPEED_BUTTON)
    window.screenshot("watching.png")
    # Mid-run the watched level would have saved itself as the player's game in progress.
    if read_prefs(profile) != before:
        raise Failure(f"the watch wrote the player's preferences as it played: {before} -> {read_prefs(profile)}")
    ended = "the watched run of level 1 ended: "
    wait_for(lambda: session.logged(ended, mark), args.max_seconds, game, "the watched run to end")
    session.log.flush()
    line = next(text for text in session.log_path.read_text(errors="replace")[mark:].splitlines() if ended in text)
    if f"won, score {score}, as recorded" not in line:
        raise Failure(f"the watched run did not come out as the win it plays (score {score}): {line}")
    time.sleep(PANEL_SECONDS)
    window.screenshot("watched-win.png")
    window.key("Escape")
    wait_for(lambda: session.logged("back from watching level 1", mark), 5.0, game, "the way back from the watch")
    time.sleep(PANEL_SECONDS)
    window.screenshot("back-from-watch.png")
    if read_prefs(profile) != before:
        raise Failure(f"watching changed the player's preferences: {before} -> {read_prefs(profile)}")
    return line.split(ended)[1]


def scenario_lose_continue_win(args, window, game, profile):
    deadline = time.monotonic() + args.max_seconds
    prefs = first_save_of(1, profile, game)
    # The warning pulses while bricks stand in the lowest row, so these screens never settle: wait instead.
    time.sleep(START_EFFECT_SECONDS)
    window.drag(STRAIGHT_UP)
    wait_for(lambda: won(read_prefs(profile), 2), 20.0, game, "the first win")
    time.sleep(PANEL_SECONDS)
    window.screenshot("first-win.png")
    window.tap(NEXT_BUTTON_BELOW_REWARD)

    prefs = first_save_of(2, profile, game)
    time.sleep(START_EFFECT_SECONDS)
    window.screenshot("warning.png")  # the bricks stand in the lowest row: the warning is up
    # A miss straight up the empty middle: the board steps and the bricks reach the line.
    steps_before = prefs.get("h")
    window.drag(STRAIGHT_UP)
    wait_for(lambda: (lambda p: p if p and int(p.get("j", 1)) == 0 and int(p.get("b", 0)) == 2 else None)(
        read_prefs(profile)), 20.0, game, "the bricks to reach the danger line")
    time.sleep(1.5)
    window.screenshot("continue.png")
    print("the bricks reached the danger line: paying the continue", flush=True)
    window.tap(PAY_BUTTON_WITH_VIDEO)
    # The lift saves the board again with "j" = 1.
    prefs = wait_for(lambda: (lambda p: p if p and int(p.get("j", 0)) == 1 and p.get("h") != steps_before
                              else None)(read_prefs(profile)), 10.0, game, "the board to lift after the continue")
    window.settle()
    window.screenshot("after-continue.png")

    prefs, turns = play_turns(window, game, profile, args, prefs, deadline, lambda p: won(p, 3), 3,
                              lambda turn, moment: False)
    time.sleep(PANEL_SECONDS)
    window.screenshot("win-after-continue.png")
    return f"lost level 2, paid a continue and won it in {turns} more turns"


def play(args, session):
    profile = session.folder("brickvolley-profile-")
    extra = []
    if args.scenario == "lose-continue-win":
        data = profile / "levels"
        write_losing_levels(data)
        extra = ["--data", str(data), "--network", "online"]
    game = session.launch(profile, *extra)
    window = session.window
    # The game opens on the menu; its Play button starts the newest open level (level 1 on a new profile).
    window.settle()
    window.tap(PLAY_BUTTON)
    try:
        if args.scenario == "lose-continue-win":
            outcome = scenario_lose_continue_win(args, window, game, profile)
        else:
            outcome = scenario_win(args, window, game, profile)
        if args.scenario == "win-watch":
            score = verify_kept_replay(args, profile)["score"]
            outcome += f"; watched from the end panel at 3x it ended {watch_the_win(args, session, window, game, profile, score)}"
    except Failure:
        print(f"last prefs: {read_prefs(profile)}", file=sys.stderr)
        raise
    if game.poll() is not None:
        raise Failure(f"the game exited with {game.returncode} at the end")
    if args.copy_to:
        target = Path(args.copy_to)
        target.mkdir(parents=True, exist_ok=True)
        names = {"win": ("aiming.png", "volley.png", "board-step.png", "win.png"),
                 "win-watch": ("watching.png", "watched-win.png", "back-from-watch.png"),
                 "lose-continue-win": ("first-win.png", "warning.png", "continue.png", "win-after-continue.png")}
        for name in names[args.scenario]:
            shutil.copy2(session.shots / name, target / name)
    return outcome


def arguments(parser):
    parser.add_argument("--scenario", choices=("win", "win-watch", "lose-continue-win"), default="win")
    parser.add_argument("--copy-to", help="also copy the scenario's screenshots for the README here")
    parser.add_argument("--max-turns", type=int, default=25)
    parser.add_argument("--max-seconds", type=float, default=150.0)
    parser.add_argument("--recall-after", type=float, default=30.0)


if __name__ == "__main__":
    sys.exit(run_test(__doc__, play, "game.log", arguments))
