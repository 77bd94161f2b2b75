#!/usr/bin/env python3
"""Plays the game in the real window under Xvfb.

Two scenarios:
  win                 level 1 of the game's own data, played to a win;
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
import argparse
import json
import os
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

WIDTH, HEIGHT = 720, 1280
PIXELS_PER_UNIT = 75.0
LOWEST_AIM_Y = -4.8          # presses below this world y do not aim
PLAY_TOP, PLAY_BOTTOM = 140, 1080
BOTTOM_BAR = (1066, 1178)    # slider while idle, recall button while balls fly (the banner is under it)
RECALL_BUTTON = (360, 1122)
PLAY_BUTTON = (360, 1092)    # on the menu, above the banner

# The board's grid, as the play scene lays it out.
COLUMNS = 9
X_START, X_PITCH = 4.16, 1.04
Y_START, Y_PITCH = -2.27, 1.04
STEP = 1.03                  # the board steps a little less than one row pitch

# Level 1 fits the board whole, so the saved list shrinks by exactly one row per step.
LEVEL_CELLS = 81
WIN_LEVEL_UNLOCKED = 2

# The panels' buttons, in window pixels (the window is the 720 x 1280 canvas).
NEXT_BUTTON_BELOW_REWARD = (360, 980)   # the end panel's Next on a first win
PAY_BUTTON_WITH_VIDEO = (360, 910)      # the continue offer's first price, under the video button
STRAIGHT_UP = [(360, 700), (360, 600), (360, 500), (360, 400)]
START_EFFECT_SECONDS = 2.2   # the level's opening effect
PANEL_SECONDS = 2.0          # the end panel's stars light 0.5 s apart


def to_window(wx, wy):
    return round(WIDTH / 2 + PIXELS_PER_UNIT * wx), round(HEIGHT / 2 - PIXELS_PER_UNIT * wy)


class Failure(Exception):
    pass


def run(cmd, env, timeout=10.0, check=True):
    result = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(cmd)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def start_xvfb(log):
    # -displayfd lets the server pick a free display, so parallel runs never collide.
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20.0
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            server.kill()
            raise Failure("Xvfb did not report a display within 20 s")
        chunk = os.read(read_end, 16)
        if not chunk:
            raise Failure(f"Xvfb exited ({server.wait()}) before reporting a display")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def stop(process, grace=10.0):
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(5.0)


def read_prefs(profile):
    try:
        connection = sqlite3.connect(f"file:{profile / 'prefs.sqlite'}?mode=ro", uri=True, timeout=2.0)
        try:
            return dict(connection.execute("SELECT key, value FROM preferences").fetchall())
        finally:
            connection.close()
    except sqlite3.Error:
        return None  # not created yet, or busy mid-commit: the next poll sees it


def saved_cells(prefs):
    codes = str(prefs.get("h", "")).split(",")
    numbers = str(prefs.get("i", "")).split(",")
    return codes, numbers


def board_steps(prefs):
    # Each step drops the cells of the row that left the board from the front of the saved list.
    return (LEVEL_CELLS - len(saved_cells(prefs)[0])) // COLUMNS


def remaining_bricks(prefs):
    codes, numbers = saved_cells(prefs)
    steps = board_steps(prefs)
    bricks = []
    for position, code in enumerate(codes):
        # The list runs from the highest cell down to the first one still on the board.
        cell = COLUMNS * steps + (len(codes) - 1 - position)
        if not 1 <= int(code or 0) <= 10:
            continue
        x = X_START - X_PITCH * (cell % COLUMNS)
        y = Y_START + Y_PITCH * (cell // COLUMNS) - STEP * steps
        number = int(numbers[position]) if position < len(numbers) and numbers[position] else 0
        bricks.append((x, y, number))
    return bricks


def launch_point(prefs):
    return float(prefs.get("m", 0.0)), float(prefs.get("n", -5.445))


def won(prefs, unlocked=WIN_LEVEL_UNLOCKED):
    return prefs is not None and int(prefs.get("b", 0)) == unlocked and int(prefs.get("j", 1)) == 0


class Window:
    def __init__(self, env, shots):
        self.env = env
        self.shots = shots
        self.last_shot = None
        self.pointer = None

    def move(self, x, y):
        if self.pointer == (x, y):
            return  # --sync would wait forever for a motion that never happens
        run(["xdotool", "mousemove", "--sync", str(x), str(y)], self.env)
        self.pointer = (x, y)
        time.sleep(0.05)

    def button(self, action):
        run(["xdotool", action, "1"], self.env)
        time.sleep(0.08)

    def screenshot(self, name):
        path = self.shots / name
        run(["import", "-window", "root", str(path)], self.env, timeout=20.0)
        self.last_shot = path
        return path

    def frame(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=20.0, check=True).stdout
        pixels = WIDTH * HEIGHT * 3
        if len(data) < pixels:
            raise Failure(f"a screen grab of {len(data)} bytes is smaller than the {WIDTH}x{HEIGHT} screen")
        return data[-pixels:]  # the pixels follow a header of variable length

    def rows(self, frame, top, bottom):
        return frame[top * WIDTH * 3:bottom * WIDTH * 3]


def settle(window, timeout=5.0):
    """Waits until two frames in a row agree, so effects that fade have finished."""
    previous = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        current = window.frame()
        if current == previous:
            return True
        previous = current
        time.sleep(0.15)
    return False


def ball_between(frame, idle, launch, target):
    """True once something crosses the middle of the aim, where only a ball of the volley can be."""
    x, y = to_window((launch[0] + target[0]) / 2, (launch[1] + target[1]) / 2)
    for row in range(max(y - 50, PLAY_TOP), min(y + 50, PLAY_BOTTOM)):
        start = (row * WIDTH + max(x - 30, 0)) * 3
        end = (row * WIDTH + min(x + 30, WIDTH)) * 3
        if frame[start:end] != idle[start:end]:
            return True
    return False


def aim_points(launch, target):
    """Window points on the ray from the launch point through the target, ending on the target."""
    (lx, ly), (tx, ty) = launch, target
    points = []
    for share in (0.6, 0.75, 0.9, 1.0):
        wx, wy = lx + (tx - lx) * share, ly + (ty - ly) * share
        if wy <= LOWEST_AIM_Y + 0.2:
            continue
        x, y = to_window(wx, wy)
        points.append((min(max(x, 12), WIDTH - 12), min(max(y, PLAY_TOP + 4), PLAY_BOTTOM - 4)))
    return points


def wait_for(condition, timeout, game, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if game.poll() is not None:
            raise Failure(f"the game exited with {game.returncode} while waiting for {what}")
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")


def click(window, point):
    window.move(*point)
    window.button("mousedown")
    window.button("mouseup")


def open_newest_level(window):
    """The game opens on the menu; its Play button starts the newest open level (level 1 on a new profile)."""
    settle(window)
    click(window, PLAY_BUTTON)


def shoot(window, points):
    window.move(*points[0])
    window.button("mousedown")
    for point in points[1:]:
        window.move(*point)
    window.button("mouseup")


def play_turns(window, game, profile, args, prefs, deadline, done, unlocked, shots_of_turn):
    """Aims at the lowest brick, turn after turn, until done(prefs); returns the last prefs and the turns."""
    turns = 0
    while not done(prefs):
        if turns >= args.max_turns or time.monotonic() > deadline:
            raise Failure(f"not done after {turns} turns")
        bricks = remaining_bricks(prefs)
        if not bricks:
            raise Failure("the saved board has no brick left but the level is not won")
        launch = launch_point(prefs)
        # The lowest brick is the one nothing else shields.
        target = min(bricks, key=lambda b: (b[1], abs(b[0] - launch[0])))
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
                click(window, RECALL_BUTTON)
                recalled = True
            time.sleep(0.1)
        shots_of_turn(turns, "step")
    return prefs, turns


def launch_game(args, log, profile, extra=()):
    xvfb, display = start_xvfb(log)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    game = subprocess.Popen([args.binary, "play", "--profile", str(profile), "--window", f"{WIDTH}x{HEIGHT}",
                             *extra], env=env, stdout=log, stderr=log, start_new_session=True)
    run(["xdotool", "search", "--sync", "--name", "^Brickvolley$"], env, timeout=30.0)
    window = Window(env, None)
    open_newest_level(window)
    return xvfb, game, env


def first_save_of(level, profile, game):
    return wait_for(lambda: (lambda p: p if p and p.get("h") and int(p.get("e", 0)) == level and
                             int(p.get("j", 0)) == 1 else None)(read_prefs(profile)),
                    30.0, game, f"the first save of level {level}")


def scenario_win(args, window, game, profile):
    prefs = first_save_of(1, profile, game)
    # The level's opening effect covers the board for a moment; the first shots should show the board.
    settle(window)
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
        raise SystemExit(f"the win left no replay at {replay}")
    done = subprocess.run([args.binary, "replay", str(replay), "--verify"], capture_output=True, text=True,
                          timeout=60)
    line = json.loads(done.stdout.splitlines()[0]) if done.stdout.strip() else {}
    if done.returncode != 0 or not line.get("matches") or not line.get("won"):
        raise SystemExit(f"the replay of the win does not play back as played: {done.stdout} {done.stderr}")
    return line


def write_losing_levels(folder):
    """Level 1: two bricks of 1 in the middle column, one shot up wins with three stars. Level 2: bricks of 1 at
    both edges of the lowest row, so a miss lets them reach the danger line at the next step."""
    empty = ",".join(["0"] * 9)

    def level(lowest_rows):
        rows = [empty] * (9 - len(lowest_rows)) + lowest_rows
        return ",\n".join(rows) + "\n.\n" + ",\n".join(rows) + "\n"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "ball_starting.txt").write_text("3\n5\n")
    (folder / "mapdata1.txt").write_text(level(["0,0,0,0,1,0,0,0,0", "0,0,0,0,1,0,0,0,0"]))
    (folder / "mapdata2.txt").write_text(level(["0,1,0,0,0,0,0,1,0"]))


def scenario_lose_continue_win(args, window, game, profile):
    deadline = time.monotonic() + args.max_seconds
    prefs = first_save_of(1, profile, game)
    # The warning pulses while bricks stand in the lowest row, so these screens never settle: wait instead.
    time.sleep(START_EFFECT_SECONDS)
    shoot(window, STRAIGHT_UP)
    wait_for(lambda: won(read_prefs(profile), 2), 20.0, game, "the first win")
    time.sleep(PANEL_SECONDS)
    window.screenshot("first-win.png")
    click(window, NEXT_BUTTON_BELOW_REWARD)

    prefs = first_save_of(2, profile, game)
    time.sleep(START_EFFECT_SECONDS)
    window.screenshot("warning.png")  # the bricks stand in the lowest row: the warning is up
    # A miss straight up the empty middle: the board steps and the bricks reach the line.
    steps_before = prefs.get("h")
    shoot(window, STRAIGHT_UP)
    wait_for(lambda: (lambda p: p if p and int(p.get("j", 1)) == 0 and int(p.get("b", 0)) == 2 else None)(
        read_prefs(profile)), 20.0, game, "the bricks to reach the danger line")
    time.sleep(1.5)
    window.screenshot("continue.png")
    print("the bricks reached the danger line: paying the continue", flush=True)
    click(window, PAY_BUTTON_WITH_VIDEO)
    # The lift saves the board again with "j" = 1.
    prefs = wait_for(lambda: (lambda p: p if p and int(p.get("j", 0)) == 1 and p.get("h") != steps_before
                              else None)(read_prefs(profile)), 10.0, game, "the board to lift after the continue")
    settle(window)
    window.screenshot("after-continue.png")

    prefs, turns = play_turns(window, game, profile, args, prefs, deadline, lambda p: won(p, 3), 3,
                              lambda turn, moment: False)
    time.sleep(PANEL_SECONDS)
    window.screenshot("win-after-continue.png")
    return f"lost level 2, paid a continue and won it in {turns} more turns"


def play(args, shots, log):
    profile = Path(tempfile.mkdtemp(prefix="brickvolley-profile-"))
    xvfb, game = None, None
    window = None
    started = time.monotonic()
    try:
        extra = []
        if args.scenario == "lose-continue-win":
            data = profile / "levels"
            write_losing_levels(data)
            extra = ["--data", str(data), "--network", "online"]
        xvfb, game, env = launch_game(args, log, profile, extra)
        window = Window(env, shots)
        scenario = scenario_win if args.scenario == "win" else scenario_lose_continue_win
        outcome = scenario(args, window, game, profile)
        if game.poll() is not None:
            raise Failure(f"the game exited with {game.returncode} at the end")
        print(f"{outcome}, {time.monotonic() - started:.1f} s; screenshots in {shots}", flush=True)
        return True
    except (Failure, subprocess.SubprocessError, OSError, ValueError) as error:
        print(f"FAILED: {error}", file=sys.stderr)
        print(f"after {time.monotonic() - started:.1f} s", file=sys.stderr)
        print(f"last prefs: {read_prefs(profile)}", file=sys.stderr)
        if window is not None and xvfb is not None and xvfb.poll() is None:
            try:
                window.screenshot("failure.png")
            except (Failure, subprocess.SubprocessError, OSError):
                pass
        print(f"last screenshot: {window.last_shot if window else None}", file=sys.stderr)
        return False
    finally:
        stop(game)
        stop(xvfb)
        shutil.rmtree(profile, ignore_errors=True)


def main():
    root = Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=str(root / "build" / "release" / "brickvolley"))
    parser.add_argument("--scenario", choices=("win", "lose-continue-win"), default="win")
    parser.add_argument("--shots", help="folder for the screenshots (default: a new temporary folder)")
    parser.add_argument("--copy-to", help="also copy the scenario's screenshots for the README here")
    parser.add_argument("--max-turns", type=int, default=25)
    parser.add_argument("--max-seconds", type=float, default=150.0)
    parser.add_argument("--recall-after", type=float, default=30.0)
    args = parser.parse_args()

    shots = Path(args.shots) if args.shots else Path(tempfile.mkdtemp(prefix="brickvolley-shots-"))
    shots.mkdir(parents=True, exist_ok=True)
    log_path = shots / "game.log"
    with open(log_path, "w") as log:
        ok = play(args, shots, log)
    if not ok:
        print(f"game and X server output: {log_path}", file=sys.stderr)
        print(log_path.read_text()[-3000:], file=sys.stderr)
        return 1
    if args.copy_to:
        target = Path(args.copy_to)
        target.mkdir(parents=True, exist_ok=True)
        names = {"win": ("aiming.png", "volley.png", "board-step.png", "win.png"),
                 "lose-continue-win": ("first-win.png", "warning.png", "continue.png", "win-after-continue.png")}
        for name in names[args.scenario]:
            shutil.copy2(shots / name, target / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
