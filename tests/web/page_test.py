#!/usr/bin/python3
"""The web build in a real headless Chromium, served from 127.0.0.1 by scripts/serve-web.

  play        the menu's Play pressed with real mouse events, level 1 aimed and fired at until won, the
              page reloaded: level 2 is open and the win's diamonds are still there (IndexedDB)
  touch       Play tapped and a volley aimed with one finger (touch events, as on a phone)
  second-tab  a second tab on the same profile is told the game is open elsewhere, and does not start
  no-storage  a browser that keeps nothing for the page (no IndexedDB): the player is told progress is not saved
  same-run    a seeded scripted volley through ?script= gives the same board, score and ball positions as
              the native build's headless run of the same script
  pictures    the cross-promotion feed's PNG and GIF pictures, fetched by the page, decoded there at their
              own sizes

Skips (exit 77) when Chromium or the web build is missing. The game is read through its dump (the page's
brickvolley_dump, or a script's BV-DUMP lines); the pointer goes through the browser's input events.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, BrowserError, find_chromium, start_server  # noqa: E402

SKIP = 77
VIEW_WIDTH, VIEW_HEIGHT = 450, 800
SCALE = VIEW_WIDTH / 720.0          # the page is 9:16, so the 720 x 1280 frame fills it
PIXELS_PER_UNIT = 75.0
LOWEST_AIM_Y = -4.8
PLAY_TOP, PLAY_BOTTOM = 140, 1080
PLAY_BUTTON = (360, 1092)
RECALL_BUTTON = (360, 1122)
LEVEL_1_BUTTON = (88, 400)           # the level list's first row, as the menu opens on a new profile's level 2
BEST_RUN_WATCH_BUTTON = (360, 710)   # Watch in the best run's offer
WATCH_SPEED_BUTTON = (554, 1128)     # its 1x, 3x, 10x
WATCH_BACK_BUTTON = (664, 1128)      # the cross on the bar over the level's controls while a run is watched
COLUMNS = 9
X_START, X_PITCH = 4.16, 1.04
Y_START, Y_PITCH = -2.27, 1.04
STEP = 1.03
LEVEL_CELLS = 81
MENU_SCENE, PLAY_SCENE = 2, 1


class Failure(Exception):
    pass


def page_point(frame_x, frame_y):
    return frame_x * SCALE, frame_y * SCALE


def world_to_frame(wx, wy):
    return 360 + PIXELS_PER_UNIT * wx, 640 - PIXELS_PER_UNIT * wy


def wait_for(condition, timeout, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")


def dump(browser):
    """The game's state now, through the page's brickvolley_dump."""
    before = len(browser.console)
    browser.evaluate("Module._brickvolley_dump()")
    for line in reversed(browser.console[before:] or browser.console):
        if line.startswith("BV-DUMP "):
            return json.loads(line[len("BV-DUMP "):])
    raise Failure("the page printed no dump")


def wait_first_frame(browser, previous_origin=None, timeout=60.0):
    """The first frame's time after navigation (ms) of a page other than the one that began at `previous_origin`."""
    def drawn():
        try:
            origin, first = browser.evaluate(
                "[performance.timeOrigin, window.brickvolleyPage ? brickvolleyPage.firstFrameAt() : null]")
        except BrowserError:
            return None  # the page is being replaced
        return first if first is not None and origin != previous_origin else None
    return wait_for(drawn, timeout, "the first frame")


def click(browser, frame_point):
    x, y = page_point(*frame_point)
    browser.mouse("mouseMoved", x, y)
    browser.mouse("mousePressed", x, y, buttons=1)
    browser.mouse("mouseReleased", x, y)


def remaining_bricks(prefs):
    codes = str(prefs.get("h", "")).split(",")
    numbers = str(prefs.get("i", "")).split(",")
    steps = (LEVEL_CELLS - len(codes)) // COLUMNS
    bricks = []
    for position, code in enumerate(codes):
        cell = COLUMNS * steps + (len(codes) - 1 - position)
        if not code or not 1 <= int(code) <= 10:
            continue
        x = X_START - X_PITCH * (cell % COLUMNS)
        y = Y_START + Y_PITCH * (cell // COLUMNS) - STEP * steps
        number = int(numbers[position]) if position < len(numbers) and numbers[position] else 0
        bricks.append((x, y, number))
    return bricks


def aim_points(launch, target):
    (lx, ly), (tx, ty) = launch, target
    points = []
    for share in (0.6, 0.75, 0.9, 1.0):
        wx, wy = lx + (tx - lx) * share, ly + (ty - ly) * share
        if wy <= LOWEST_AIM_Y + 0.2:
            continue
        x, y = world_to_frame(wx, wy)
        points.append((min(max(x, 12), 708), min(max(y, PLAY_TOP + 4), PLAY_BOTTOM - 4)))
    return points


def won(prefs):
    return int(prefs.get("b", 0)) >= 2 and int(prefs.get("j", 1)) == 0


def shoot(browser, points):
    x, y = page_point(*points[0])
    browser.mouse("mouseMoved", x, y)
    browser.mouse("mousePressed", x, y, buttons=1)
    for point in points[1:]:
        x, y = page_point(*point)
        time.sleep(0.05)
        browser.mouse("mouseMoved", x, y, buttons=1)
    time.sleep(0.05)
    browser.mouse("mouseReleased", x, y)


def scenario_play(browser, base, shots, max_turns=40, max_seconds=240.0):
    profile = "pagetest-" + uuid.uuid4().hex[:8]
    browser.navigate(f"{base}/index.html?profile={profile}")
    wait_first_frame(browser)
    state = wait_for(lambda: (lambda d: d if d["scene"] == MENU_SCENE else None)(dump(browser)), 30.0, "the menu")
    diamonds_before = state["diamonds"]
    if shots:
        browser.screenshot(os.path.join(shots, "web-menu.png"))
    time.sleep(1.0)  # the menu's buttons slide in
    click(browser, PLAY_BUTTON)
    prefs = wait_for(lambda: (lambda d: d["prefs"] if d["scene"] == PLAY_SCENE and d["prefs"].get("h") and
                              int(d["prefs"].get("j", 0)) == 1 else None)(dump(browser)), 30.0,
                     "level 1 to start after Play")
    time.sleep(2.5)  # the level's opening effect
    deadline = time.monotonic() + max_seconds
    turns = 0
    while not won(prefs):
        if turns >= max_turns or time.monotonic() > deadline:
            raise Failure(f"level 1 not won after {turns} turns")
        bricks = remaining_bricks(prefs)
        if not bricks:
            raise Failure("the saved board has no brick left but the level is not won")
        launch = float(prefs.get("m", 0.0)), float(prefs.get("n", -5.445))
        target = min(bricks, key=lambda b: (b[1], abs(b[0] - launch[0])))
        points = aim_points(launch, target[:2])
        if len(points) < 2:
            raise Failure(f"no aim above the lowest aim line from {launch} to {target}")
        turns += 1
        saved_before = prefs.get("h")
        shoot(browser, points)
        if shots and turns == 1:
            time.sleep(0.4)
            browser.screenshot(os.path.join(shots, "web.png"))
        print(f"turn {turns}: ({launch[0]:.2f}, {launch[1]:.2f}) -> brick ({target[0]:.2f}, {target[1]:.2f})",
              flush=True)
        started = time.monotonic()
        recalled = False
        while True:
            prefs = dump(browser)["prefs"]
            if won(prefs) or prefs.get("h") != saved_before:
                break
            if time.monotonic() > deadline:
                raise Failure(f"turn {turns} had not ended when the time ran out")
            if not recalled and time.monotonic() - started > 20.0:
                click(browser, RECALL_BUTTON)
                recalled = True
            time.sleep(0.2)
    # The end panel counts its stars in, then pays the win's diamonds.
    try:
        diamonds_won = wait_for(lambda: (lambda d: d if d > diamonds_before else None)(dump(browser)["diamonds"]),
                                15.0, "the win's diamonds")
    except Failure:
        state = dump(browser)
        raise Failure(f"the win gave no diamonds ({diamonds_before} before, {state['diamonds']} after; panels "
                      f"{state['panels']}, notice {state['notice']}, log {state['log'][-5:]})")
    if shots:
        browser.screenshot(os.path.join(shots, "web-win.png"))
    # Every commit is copied to IndexedDB; the reload must find the last one there.
    wait_for(lambda: browser.evaluate("brickvolleyPage.saved()"), 10.0, "the profile's copy to IndexedDB")
    time.sleep(0.5)
    wait_for(lambda: browser.evaluate("brickvolleyPage.saved()"), 10.0, "the profile's copy to IndexedDB")
    origin = browser.evaluate("performance.timeOrigin")
    browser.reload()
    wait_first_frame(browser, origin)
    after = wait_for(lambda: (lambda d: d if d["scene"] == MENU_SCENE else None)(dump(browser)), 30.0,
                     "the menu after the reload")
    if int(after["prefs"].get("b", 0)) < 2:
        raise Failure(f"after the reload level 2 is not open: {after['prefs']}")
    if after["diamonds"] != diamonds_won:
        raise Failure(f"after the reload the diamonds are {after['diamonds']}, not the {diamonds_won} won")
    watched = watch_the_best_run(browser)
    return (f"won level 1 in {turns} turns; after the reload level 2 is open and the {diamonds_won} diamonds kept; "
            f"{watched}")


def watch_the_best_run(browser):
    """The win's replay was kept in the page's storage too: a right click on level 1 offers it, Watch plays it
    to its recorded score, and the bar's way back returns to the menu."""
    time.sleep(1.0)  # the menu's buttons slide in
    x, y = page_point(*LEVEL_1_BUTTON)
    browser.mouse("mouseMoved", x, y)
    browser.mouse("mousePressed", x, y, buttons=2, button="right")
    browser.mouse("mouseReleased", x, y, button="right")
    offer = wait_for(lambda: (lambda d: d if d["panels"].get("bestRunWindow") else None)(dump(browser)), 5.0,
                     "the best run's offer after a right click on level 1")
    if offer["panels"]["bestRunLevel"] != 1:
        raise Failure(f"the offer is for level {offer['panels']['bestRunLevel']}, not level 1")
    click(browser, BEST_RUN_WATCH_BUTTON)
    wait_for(lambda: dump(browser)["replays"].get("watching"), 15.0, "the watch to start")
    time.sleep(0.5)
    click(browser, WATCH_SPEED_BUTTON)
    click(browser, WATCH_SPEED_BUTTON)
    wait_for(lambda: (dump(browser)["replays"].get("watching") or {}).get("speed") == 10, 5.0,
             "two taps on the speed button to give 10x")
    over = wait_for(lambda: (lambda d: d if (d["replays"].get("watching") or {}).get("over") else None)(dump(browser)),
                    60.0, "the watched run to end")
    best = next(entry for entry in over["replays"]["files"] if entry["file"] == "1-best.bvreplay")
    # The end panel shows a moment after the last brick breaks.
    try:
        wait_for(lambda: dump(browser)["endgame"]["shownScore"] == best["score"], 5.0, "the watched run's end panel")
    except Failure:
        raise Failure(f"the watched run ended with {dump(browser)['endgame']['shownScore']}, its recording with "
                      f"{best['score']}")
    click(browser, WATCH_BACK_BUTTON)
    wait_for(lambda: (lambda d: d if d["scene"] == MENU_SCENE and d["replays"]["watching"] is None else None)(
        dump(browser)), 15.0, "the menu after the watch")
    return f"its best run, offered by a right click, watched at 10x to the same score {best['score']}"


def scenario_touch(browser, base):
    browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)

    def touch(kind, frame_point=None):
        points = [] if frame_point is None else [dict(zip(("x", "y"), page_point(*frame_point)), id=1)]
        browser.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    browser.navigate(f"{base}/index.html?profile=touch-{uuid.uuid4().hex[:8]}")
    wait_first_frame(browser)
    wait_for(lambda: dump(browser)["scene"] == MENU_SCENE, 30.0, "the menu")
    time.sleep(1.0)
    touch("touchStart", PLAY_BUTTON)
    touch("touchEnd")
    wait_for(lambda: (lambda d: d["scene"] == PLAY_SCENE and int(d["prefs"].get("j", 0)) == 1)(dump(browser)), 30.0,
             "level 1 to start after a tap on Play")
    time.sleep(2.5)
    touch("touchStart", (360, 720))
    for y in (660, 600, 540, 480):
        time.sleep(0.05)
        touch("touchMove", (360, y))
    touch("touchEnd")
    state = wait_for(lambda: (lambda d: d if d["game"]["ballShooted"] > 0 else None)(dump(browser)), 10.0,
                     "the volley after the finger left")
    total = state["game"]["totalBallNow"] if "totalBallNow" in state["game"] else None
    return f"a tap opened level 1 and one finger fired {state['game']['ballShooted']} balls (of {total})"


def scenario_second_tab(browser, base):
    url = f"{base}/index.html?profile=tabs-{uuid.uuid4().hex[:8]}"
    browser.navigate(url)
    wait_first_frame(browser)
    first = browser.session
    second_target, _ = browser.open_page()
    try:
        browser.navigate(url)
        text = wait_for(lambda: browser.evaluate("(function () { var m = document.getElementById('message');"
                                                 " return m && !m.hidden ? m.textContent : null; })()"),
                        20.0, "the second tab's message")
        if "already open" not in text:
            raise Failure(f"the second tab says {text!r}")
        time.sleep(1.0)
        if browser.evaluate("typeof Module.calledRun !== 'undefined'"):
            raise Failure("the second tab started the game on a profile the first one holds")
    finally:
        browser.close_page(second_target)
        browser.session = first
    return "a second tab on the profile is told it is open elsewhere and starts nothing"


def scenario_no_storage(browser, base):
    script = browser.send("Page.addScriptToEvaluateOnNewDocument",
                          source="Object.defineProperty(window, 'indexedDB', {get: function () { return undefined; }});")
    try:
        browser.navigate(f"{base}/index.html?profile=nostorage-{uuid.uuid4().hex[:8]}")
        wait_first_frame(browser)
        text = wait_for(lambda: dump(browser)["notice"]["text"], 20.0, "a notice")
    finally:
        browser.send("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])
    if not text.startswith("Progress cannot be saved"):
        raise Failure(f"without IndexedDB the player is told {text!r}")
    return f"without IndexedDB the player reads \"{text}\""


# A seeded volley on level 1: fired at the bricks, dumped while the balls fly and hit them, and after the turn.
VOLLEY_SCRIPT = """start 1
wait 2.5
press 0.3 0
drag 0.4 2
release
frames 45
dump
frames 150
dump
wait 6
dump
"""

# What only the platform may change: the log's lines, the network, wall-clock figures.
PLATFORM_KEYS = ("log", "network", "feed", "notifications", "remote", "events")


def native_dumps(binary, script, seed):
    output = subprocess.run([binary, "--seed", str(seed), "script", script], capture_output=True, text=True,
                            timeout=120)
    if output.returncode != 0:
        raise Failure(f"the native run failed ({output.returncode}): {output.stderr.strip()}")
    return [json.loads(line) for line in output.stdout.splitlines() if line.strip()]


def web_dumps(browser, base, name, seed, timeout=120.0):
    browser.navigate(f"{base}/index.html?script={name}&seed={seed}")
    end = wait_for(lambda: next((line for line in browser.console if line.startswith("BV-END ")), None), timeout,
                   "the script's end")
    if end != "BV-END 0":
        raise Failure(f"the script in the page ended with {end}: {browser.console[-5:]}")
    return [json.loads(line[len("BV-DUMP "):]) for line in browser.console if line.startswith("BV-DUMP ")]


def differences(native, web, path=""):
    if isinstance(native, dict) and isinstance(web, dict):
        found = []
        for key in sorted(set(native) | set(web)):
            if not path and key in PLATFORM_KEYS:
                continue
            found += differences(native.get(key), web.get(key), f"{path}.{key}")
        return found
    if isinstance(native, list) and isinstance(web, list) and len(native) == len(web):
        found = []
        for index, (a, b) in enumerate(zip(native, web)):
            found += differences(a, b, f"{path}[{index}]")
        return found
    return [] if native == web else [f"{path}: native {json.dumps(native)[:80]}, web {json.dumps(web)[:80]}"]


def scenario_same_run(browser, base, site, binary, seed=7):
    name = f"volley-{uuid.uuid4().hex[:8]}.txt"
    served = os.path.join(site, name)
    with open(served, "w") as file:
        file.write(VOLLEY_SCRIPT)
    try:
        native = native_dumps(binary, served, seed)
        web = web_dumps(browser, base, name, seed)
    finally:
        os.remove(served)
    if len(native) != 3 or len(web) != 3:
        raise Failure(f"expected three dumps from each run, got {len(native)} native and {len(web)} in the page")
    flying = len(native[0]["balls"]["positions"])
    if flying == 0 or not native[-1]["game"].get("score"):
        raise Failure("the script's volley flew no ball or broke nothing: it shows too little to compare")
    found = []
    for index, (a, b) in enumerate(zip(native, web)):
        found += [f"dump {index + 1}{line}" for line in differences(a, b)]
    if found:
        raise Failure("the page's run differs from the native one:\n  " + "\n  ".join(found[:20]))
    return f"three dumps agree, {flying} balls in flight at the first, score {native[-1]['game'].get('score')}"


def scenario_pictures(browser, base, site):
    """The cross-promotion feed in the page: its pictures (PNG and GIF, from this page's own server) come
    through the browser's fetch and are decoded in the page, and the panel's tiles take their sizes."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "services"))
    import feed_server  # noqa: E402  (the desktop feed tests' picture maker)

    tag = uuid.uuid4().hex[:8]
    files = {f"big-{tag}.png": feed_server.png(384, 216, lambda x, y: feed_server.big_art(x, y)),
             f"one-{tag}.png": feed_server.png(200, 200, lambda x, y: feed_server.small_one(x, y)),
             f"two-{tag}.gif": GIF_2X3}
    feed = {"smart_more_app": {"big_ad": {"url": "https://store.example/big", "image": f"{base}/big-{tag}.png"},
                               "small_ad": [{"url": "https://store.example/one", "image": f"{base}/one-{tag}.png"},
                                            {"url": "https://store.example/two", "image": f"{base}/two-{tag}.gif"}]}}
    files[f"feed-{tag}.json"] = json.dumps(feed).encode()
    for name, data in files.items():
        with open(os.path.join(site, name), "wb") as file:
            file.write(data)
    try:
        browser.navigate(f"{base}/index.html?profile=pictures-{tag}&feed={base}/feed-{tag}.json")
        wait_first_frame(browser)
        wait_for(lambda: dump(browser)["scene"] == MENU_SCENE, 30.0, "the menu")
        time.sleep(1.0)
        click(browser, PLAY_BUTTON)

        def sizes():
            info = (dump(browser)["feed"].get("adsinfo") or {}).get("smart_more_app") or {}
            big = (info.get("big_ad") or {}).get("sprite")
            small = [(entry or {}).get("sprite") for entry in info.get("small_ad", [])]
            return (big, small) if big and len(small) == 2 and all(small) else None

        try:
            big, small = wait_for(sizes, 30.0, "the feed's pictures decoded in the page")
        except Failure as failure:
            state = dump(browser)
            raise Failure(f"{failure}: scene {state['scene']}, the feed {json.dumps(state['feed'])[:300]}; log {[l for l in state['log'] if 'more app' in l or 'feed' in l or 'web' in l][-8:]}") from None
    finally:
        for name in files:
            os.remove(os.path.join(site, name))
    if big != {"width": 384, "height": 216} or small != [{"width": 200, "height": 200}, {"width": 2, "height": 3}]:
        raise Failure(f"the pictures decoded at the wrong sizes: {big}, {small}")
    return "a PNG and a GIF of the feed decoded in the page at their own sizes"


# A 2 x 3 red GIF (as ImageMagick writes it): header, a 2-colour table, a graphic control, one frame, trailer.
GIF_2X3 = (b"GIF89a\x02\x00\x03\x00\xf0\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00"
           b",\x00\x00\x00\x00\x02\x00\x03\x00\x00\x02\x02\x84_\x00;")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True, help="the web build's folder (build/web)")
    parser.add_argument("--binary", help="the native game, for same-run")
    parser.add_argument("--scenario", choices=("play", "touch", "second-tab", "no-storage", "same-run", "pictures", "all"),
                        default="all")
    parser.add_argument("--shots", help="folder for screenshots")
    options = parser.parse_args()
    chromium = find_chromium()
    if chromium is None:
        print("skipped: no Chromium (scripts/install-web-deps installs it)")
        return SKIP
    if not os.path.isfile(os.path.join(options.site, "brickvolley.wasm")):
        print(f"skipped: no web build in {options.site} (make web)")
        return SKIP
    if options.shots:
        os.makedirs(options.shots, exist_ok=True)
    log = tempfile.TemporaryFile()
    server, base = start_server(options.site, log)
    browser = Browser(chromium, VIEW_WIDTH, VIEW_HEIGHT, log=log)
    try:
        browser.open_page()
        outcomes = []
        if options.scenario in ("same-run", "all"):
            if not options.binary:
                raise Failure("same-run needs --binary")
            outcomes.append("same-run: " + scenario_same_run(browser, base, options.site, options.binary))
        if options.scenario in ("play", "all"):
            outcomes.append("play: " + scenario_play(browser, base, options.shots))
        if options.scenario in ("touch", "all"):
            outcomes.append("touch: " + scenario_touch(browser, base))
        if options.scenario in ("second-tab", "all"):
            outcomes.append("second tab: " + scenario_second_tab(browser, base))
        if options.scenario in ("no-storage", "all"):
            outcomes.append("no storage: " + scenario_no_storage(browser, base))
        if options.scenario in ("pictures", "all"):
            outcomes.append("pictures: " + scenario_pictures(browser, base, options.site))
        print("\n".join(outcomes))
        return 0
    except (Failure, BrowserError) as failure:
        print(f"FAILED: {failure}")
        print("last console lines:\n  " + "\n  ".join(line[:200] for line in browser.console[-15:]))
        return 1
    finally:
        browser.close()
        server.terminate()
        server.wait(10)


if __name__ == "__main__":
    sys.exit(main())
