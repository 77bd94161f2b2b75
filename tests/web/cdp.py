"""Headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe): messages are
JSON, each ended by a NUL byte, on the browser's file descriptors 3 (in) and 4 (out). No client library."""
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, chromium, width=450, height=800, log=None, user_data_dir=None):
        self.profile = user_data_dir or tempfile.mkdtemp(prefix="brickvolley-chromium-")
        self.owns_profile = user_data_dir is None
        self.width, self.height = width, height
        self.next_id = 0
        self.replies = {}
        self.reply_ready = threading.Condition()
        self.events = queue.Queue()
        self.console = []
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        arguments = [
            chromium, "--headless=new", "--remote-debugging-pipe", f"--user-data-dir={self.profile}",
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
            "--no-default-browser-check", "--disable-extensions", "--mute-audio",
            "--autoplay-policy=user-gesture-required", f"--window-size={width},{height}", "about:blank",
        ]
        if os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")  # Chromium refuses to run its sandbox as root

        def pipes_as_3_and_4():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(arguments, pass_fds=(3, 4), preexec_fn=pipes_as_3_and_4,
                                        stdout=log or subprocess.DEVNULL, stderr=log or subprocess.DEVNULL,
                                        start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.session = None

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                with self.reply_ready:
                    self.reply_ready.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self.reply_ready:
                        self.replies[message["id"]] = message
                        self.reply_ready.notify_all()
                else:
                    if message.get("method") == "Runtime.consoleAPICalled":
                        arguments = message["params"].get("args", [])
                        self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in arguments))
                    self.events.put(message)

    def send(self, method, session=True, timeout=30.0, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.reply_ready:
            while self.next_id not in self.replies:
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise BrowserError(f"no answer to {method} within {timeout:.0f} s")
                self.reply_ready.wait(min(left, 0.5))
            reply = self.replies.pop(self.next_id)
        if "error" in reply:
            raise BrowserError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def open_page(self):
        """Opens a tab and makes it the one commands go to; returns its target id and session."""
        target = self.send("Target.createTarget", session=False, url="about:blank")["targetId"]
        self.session = self.send("Target.attachToTarget", session=False, targetId=target, flatten=True)["sessionId"]
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                  deviceScaleFactor=1, mobile=False)
        return target, self.session

    def close_page(self, target):
        self.send("Target.closeTarget", session=False, targetId=target)

    def navigate(self, url):
        self.console.clear()
        self.send("Page.navigate", url=url)

    def reload(self):
        self.console.clear()
        self.send("Page.reload", ignoreCache=True)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def mouse(self, kind, x, y, buttons=0, button=None):
        if button is None:
            button = "left" if kind != "mouseMoved" or buttons else "none"
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, buttons=buttons,
                  clickCount=1 if kind != "mouseMoved" else 0)

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def close(self):
        try:
            if self.process.poll() is None:
                # Browser.close writes the page's storage to the profile before the browser ends.
                self.send("Browser.close", session=False, timeout=10.0)
                self.process.wait(10.0)
        except (BrowserError, OSError, subprocess.TimeoutExpired):
            pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5.0)
        os.close(self.to_browser)
        if self.owns_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def start_server(site, log=None):
    """The page's server (scripts/serve-web) on a free port; returns the process and its address."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(root, "scripts", "serve-web"), "--port", "0",
                               "--quiet", site], stdout=subprocess.PIPE, stderr=log or subprocess.DEVNULL,
                              text=True, start_new_session=True)
    line = server.stdout.readline()
    if "http://" not in line:
        server.kill()
        raise BrowserError(f"the page's server did not start: {line!r}")
    return server, line.split()[-1].rstrip("/")
