#!/usr/bin/python3
"""The web build's figures for bench/README.md, measured in headless Chromium on this machine:

  first load   bytes the browser received for a first visit (gzip, as scripts/serve-web sends them)
  first frame  ms from navigation to the first frame the game drew (the page's own clock), several loads
  volley       the 1,000-ball volley's frame and physics step, mean and p99, in the page (bench.html)
               and natively (build/release/bench/volley_frames), alternating, several rounds
  page frame   the cost of the page's frames on the menu and in level 1 (the game's frame and its drawing)

  bench/web_figures.py [--site build/web] [--native build/release/bench/volley_frames] [--rounds 5]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser, find_chromium, start_server  # noqa: E402


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit(f"web_figures: timed out waiting for {what}")


def first_load(chromium, base):
    """A fresh browser profile per load, so nothing comes from a cache."""
    browser = Browser(chromium)
    try:
        browser.open_page()
        browser.send("Network.enable")
        browser.navigate(f"{base}/index.html?profile=figures")
        first = wait_for(lambda: browser.evaluate("window.brickvolleyPage && brickvolleyPage.firstFrameAt()"), 60,
                         "the first frame")
        time.sleep(0.5)
        received = 0
        files = {}
        urls = {}
        while not browser.events.empty():
            event = browser.events.get()
            method, params = event.get("method"), event.get("params", {})
            if method == "Network.requestWillBeSent":
                urls[params["requestId"]] = params["request"]["url"].rsplit("/", 1)[-1]
            elif method == "Network.loadingFinished":
                received += params["encodedDataLength"]
                files[urls.get(params["requestId"], "?")] = params["encodedDataLength"]
        return received, files, first
    finally:
        browser.close()


def page_frames(browser, base, query, seconds=5.0):
    browser.navigate(f"{base}/index.html?{query}")
    wait_for(lambda: browser.evaluate("window.brickvolleyPage && brickvolleyPage.firstFrameAt()"), 60, "the first frame")
    time.sleep(2.0)
    browser.evaluate("brickvolleyPage.recordFrames()")
    time.sleep(seconds)
    costs = sorted(browser.evaluate("brickvolleyPage.frameCosts()"))
    return statistics.mean(costs), costs[min(len(costs) - 1, round(0.99 * (len(costs) - 1)))], len(costs) / seconds


def web_volley(browser, base, balls, frames):
    browser.navigate(f"{base}/bench.html?balls={balls}&frames={frames}")
    line = wait_for(lambda: next((l for l in browser.console if l.startswith("BV-FRAMES ")), None), 300, "the volley")
    return json.loads(line[len("BV-FRAMES "):])


def native_volley(binary, balls, frames):
    output = subprocess.run([binary, str(balls), str(frames)], capture_output=True, text=True, check=True)
    return json.loads(output.stdout.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default="build/web")
    parser.add_argument("--native", default="build/release/bench/volley_frames")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--balls", type=int, default=1000)
    parser.add_argument("--frames", type=int, default=600)
    options = parser.parse_args()
    chromium = find_chromium()
    if chromium is None:
        raise SystemExit("web_figures: no Chromium (scripts/install-web-deps)")
    server, base = start_server(options.site)
    try:
        loads = [first_load(chromium, base) for _ in range(options.rounds)]
        received, files, _ = loads[0]
        firsts = sorted(load[2] for load in loads)
        print(f"first load: {received} bytes received ({received / 1e6:.2f} MB); " +
              ", ".join(f"{name} {size}" for name, size in sorted(files.items(), key=lambda item: -item[1])))
        print(f"navigation to first frame: median {statistics.median(firsts):.0f} ms, "
              f"{firsts[0]:.0f}-{firsts[-1]:.0f} ms over {len(firsts)} fresh loads")

        browser = Browser(chromium)
        try:
            browser.open_page()
            menu = page_frames(browser, base, "profile=figures-menu")
            print(f"page frames on the menu: mean {menu[0]:.2f} ms, p99 {menu[1]:.2f} ms, {menu[2]:.0f} frames/s")
            rounds = []
            for _ in range(options.rounds):
                web = web_volley(browser, base, options.balls, options.frames)
                native = native_volley(options.native, options.balls, options.frames)
                rounds.append((web, native))
        finally:
            browser.close()
        for key in ("frame_mean_ms", "frame_p99_ms", "step_mean_ms", "step_p99_ms"):
            web_values = sorted(r[0][key] for r in rounds)
            native_values = sorted(r[1][key] for r in rounds)
            ratios = sorted(r[0][key] / r[1][key] for r in rounds if r[1][key] > 0)
            print(f"{options.balls}-ball volley {key}: wasm median {statistics.median(web_values):.4f} "
                  f"({web_values[0]:.4f}-{web_values[-1]:.4f}), native median {statistics.median(native_values):.4f} "
                  f"({native_values[0]:.4f}-{native_values[-1]:.4f}), wasm/native median {statistics.median(ratios):.2f}")
    finally:
        server.terminate()
        server.wait(10)


if __name__ == "__main__":
    main()
