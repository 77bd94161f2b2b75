"""What every window test needs: an X server of its own (Xvfb), the game in a window on it, the mouse and keys
through xdotool (so they take the game's own SDL event path), screen grabs and screenshots, and the profile's
preference store read back while the game runs. The board's geometry and the aim at the lowest brick are here
too, for the tests that play a level.

A test's main is `run_test(__doc__, body, "name.log")`: `body(args, session)` plays the scenario and returns
what it saw in a line, or raises Failure; the session stops the game and the X server however it ends.
"""
import argparse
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
ROOT = Path(__file__).resolve().parents[2]

# ---- the board, as the play scene lays it out ------------------------------------------------------------
PIXELS_PER_UNIT = 75.0
LOWEST_AIM_Y = -4.8          # presses below this world y do not aim
PLAY_TOP, PLAY_BOTTOM = 140, 1080
BOTTOM_BAR = (1066, 1178)    # slider while idle, recall button while balls fly (the banner is under it)
RECALL_BUTTON = (280, 1122)
FAST_FORWARD_BUTTON = (530, 1122)
PLAY_BUTTON = (360, 1092)    # on the menu, above the banner
COLUMNS = 9
X_START, X_PITCH = 4.16, 1.04
Y_START, Y_PITCH = -2.27, 1.04
STEP = 1.03                  # the board steps a little less than one row pitch
LEVEL_CELLS = 81             # level 1 fits the board whole, so the saved list shrinks by one row per step

# ---- the panels' buttons, in window pixels (the window is the 720 x 1280 canvas) -----------------------------
NEXT_BUTTON_BELOW_REWARD = (360, 980)   # the end panel's Next on a first win
PAY_BUTTON_WITH_VIDEO = (360, 910)      # the continue offer's first price, under the video button
WATCH_BUTTON = (592, 320)               # the end panel's Watch, in the card's top corner
WATCH_SPEED_BUTTON = (554, 1128)        # the watch's bar over the level's controls: 1x, 3x, 10x
STRAIGHT_UP = [(360, 700), (360, 600), (360, 500), (360, 400)]
START_EFFECT_SECONDS = 2.2   # the level's opening effect
PANEL_SECONDS = 2.0          # the end panel's stars light 0.5 s apart
ACCENT = (0x4c, 0xc9, 0xf0)  # the game's cyan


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


def wait_for(condition, timeout, game, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if game is not None and game.poll() is not None:
            raise Failure(f"the game exited with {game.returncode} while waiting for {what}")
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")


def near(colour, wanted, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


class Window:
    """The X screen the game's window fills, through xdotool and ImageMagick's import."""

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

    def tap(self, point):
        self.move(*point)
        self.button("mousedown")
        self.button("mouseup")

    def drag(self, points):
        """Press on the first point, move through the others, release on the last."""
        self.move(*points[0])
        self.button("mousedown")
        for point in points[1:]:
            self.move(*point)
        self.button("mouseup")

    def key(self, name, pause=0.15):
        run(["xdotool", "key", "--clearmodifiers", name], self.env)
        time.sleep(pause)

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

    @staticmethod
    def rows(frame, top, bottom):
        return frame[top * WIDTH * 3:bottom * WIDTH * 3]

    def pixel(self, point, frame=None):
        frame = self.frame() if frame is None else frame
        x, y = point
        at = (y * WIDTH + x) * 3
        return tuple(frame[at:at + 3])

    def settle(self, timeout=5.0):
        """Waits until two frames in a row agree, so effects that fade have finished."""
        previous = None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            current = self.frame()
            if current == previous:
                return True
            previous = current
            time.sleep(0.15)
        return False

    def window_ids(self, name="^Brickvolley$", sync=False, timeout=30.0):
        out = run(["xdotool", "search", *(["--sync"] if sync else []), "--name", name], self.env,
                  timeout=timeout, check=sync)
        return out.split()

    def focus(self, window_id):
        run(["xdotool", "windowfocus", "--sync", window_id], self.env)


class Session:
    """Xvfb, the environment for programs on it, the game, and the log they write to; `close` stops them all."""

    def __init__(self, args, shots, log_path):
        self.args = args
        self.shots = shots
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.xvfb = None
        self.game = None
        self.others = []
        self.window = None
        self.env = None
        self.folders = []

    def start_x(self):
        self.xvfb, display = start_xvfb(self.log)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        # The X, GL and desktop-bus libraries keep a few allocations to the end that no program can free; in the
        # sanitizer build memory errors are still caught, and the unit tests check the game's own code for leaks.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        self.env = env
        self.window = Window(env, self.shots)
        return self

    def folder(self, prefix):
        """A temporary folder removed with the session."""
        path = Path(tempfile.mkdtemp(prefix=prefix))
        self.folders.append(path)
        return path

    def launch(self, profile, *extra, window="720x1280"):
        """The game in a window on this X server; returns once its window exists."""
        if self.xvfb is None:
            self.start_x()
        self.game = subprocess.Popen([self.args.binary, "play", "--profile", str(profile), "--window", window,
                                      *extra], env=self.env, stdout=self.log, stderr=self.log,
                                     start_new_session=True)
        self.window.window_ids(sync=True)
        return self.game

    def launch_piped(self, command, env):
        """The game with its log on a pipe the test reads as it comes (stdout is dropped)."""
        self.game = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return self.game

    def launch_other(self, profile, *extra, window="300x533"):
        """A second copy of the game in a window of its own, to take the focus away."""
        other = subprocess.Popen([self.args.binary, "play", "--profile", str(profile), "--window", window, *extra],
                                 env=self.env, stdout=self.log, stderr=self.log, start_new_session=True)
        self.others.append(other)
        return other

    def stop_other(self, other):
        stop(other)
        self.others.remove(other)

    def script(self, profile, text, *extra):
        """A headless run over `text`, on the same profile (to prepare it before the window opens)."""
        path = profile / "prepare.script"
        path.write_text(text)
        subprocess.run([self.args.binary, "--profile", str(profile), *extra, "script", str(path)], check=True,
                       timeout=60, stdout=self.log, stderr=self.log)

    def logged(self, text, after=0):
        """Whether the game's output holds `text` past character `after`."""
        self.log.flush()
        try:
            return text in self.log_path.read_text(errors="replace")[after:]
        except OSError:
            return False

    def log_size(self):
        self.log.flush()
        try:
            return len(self.log_path.read_text(errors="replace"))
        except OSError:
            return 0

    def close(self):
        if self.log.closed:
            return
        for other in self.others:
            stop(other)
        stop(self.game)
        stop(self.xvfb)
        for path in self.folders:
            shutil.rmtree(path, ignore_errors=True)
        self.log.close()


def run_test(doc, body, log_name, add_arguments=None):
    """The main of a window test: --binary and --shots, the session, and on failure what was seen and the log."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "brickvolley"))
    parser.add_argument("--shots", help="folder for the screenshots (default: a new temporary folder)")
    if add_arguments is not None:
        add_arguments(parser)
    args = parser.parse_args()
    shots = Path(args.shots) if args.shots else Path(tempfile.mkdtemp(prefix="brickvolley-shots-"))
    shots.mkdir(parents=True, exist_ok=True)
    session = Session(args, shots, shots / log_name)
    started = time.monotonic()
    try:
        outcome = body(args, session)
        if session.game is not None and session.game.poll() not in (None, 0):
            raise Failure(f"the game exited with {session.game.returncode} at the end")
        session.close()
        if args.shots:
            print(f"{outcome} in {time.monotonic() - started:.1f} s; screenshots in {shots}", flush=True)
        else:
            print(f"{outcome} in {time.monotonic() - started:.1f} s", flush=True)
            shutil.rmtree(shots, ignore_errors=True)  # nobody asked for them
        return 0
    except (Failure, subprocess.SubprocessError, OSError, ValueError, KeyError) as error:
        print(f"FAILED: {error}", file=sys.stderr)
        print(f"after {time.monotonic() - started:.1f} s", file=sys.stderr)
        if session.window is not None and session.xvfb is not None and session.xvfb.poll() is None:
            try:
                session.window.screenshot("failure.png")
            except (Failure, subprocess.SubprocessError, OSError):
                pass
        print(f"last screenshot: {session.window.last_shot if session.window else None}", file=sys.stderr)
        session.close()
        print(f"game and X server output: {session.log_path}", file=sys.stderr)
        print(session.log_path.read_text(errors="replace")[-3000:], file=sys.stderr)
        return 1
    finally:
        session.close()


# ---- the profile's preference store and the board it saves ---------------------------------------------------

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


def won(prefs, unlocked=2):
    return prefs is not None and int(prefs.get("b", 0)) == unlocked and int(prefs.get("j", 1)) == 0


def saved_level(profile, level):
    """The prefs once level `level` has been started and saved, else None."""
    prefs = read_prefs(profile)
    return prefs if prefs and prefs.get("h") and int(prefs.get("e", 0)) == level and int(prefs.get("j", 0)) == 1 \
        else None


def lowest_brick(prefs):
    """The brick nothing else shields, and the launch point: what a plain player aims at."""
    bricks = remaining_bricks(prefs)
    if not bricks:
        raise Failure("the saved board has no brick left but the level is not won")
    launch = launch_point(prefs)
    return min(bricks, key=lambda b: (b[1], abs(b[0] - launch[0]))), launch


def to_window(wx, wy):
    return round(WIDTH / 2 + PIXELS_PER_UNIT * wx), round(HEIGHT / 2 - PIXELS_PER_UNIT * wy)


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
