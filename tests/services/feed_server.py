#!/usr/bin/env python3
"""A small cross-promotion feed service for the tests.

Serves feeds (POST /feed/NAME, form field "appId") and pictures
(GET /img/NAME.png) from memory, and answers GET /stats with what it was
asked. Prints the port it listens on, on one line, then serves until killed. Takes
(and ignores) the --dir FOLDER the tests' server launcher passes.

Feeds: full (a big ad, two small ones, a more_app entry), empty ({}), array
(a root that is a list), smallnotarray, truncated, huge (10 MB of text),
notimage (an entry whose picture is a web page), hugepicture (a picture
whose header claims 100000 x 100000), gifbomb (a GIF whose one frame is far
larger than the screen its header names), manytiles (1,500 small tiles whose
pictures take 0.1 s each), linebreak (a picture address holding a line
break), overbudget (four pictures of 2048 x 2048: more pixels than a feed
may take), hang (never answers), status500. /stats also tells the most picture
requests that were served at once ("peak").
"""
import json
import math
import os
import struct
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def png(width, height, pixel):
    """A PNG of `pixel(x, y) -> (r, g, b)`."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def big_art(x, y, w=384, h=216):
    # A sunset gradient with a row of bright tiles: a match-three game.
    base = mix((88, 40, 160), (240, 90, 140), y / h)
    cell = 48
    cx, cy = x % cell, y % cell
    if 1 <= (y - 12) // cell <= 2 and 6 < cx < cell - 6 and 6 < (y - 12) % cell < cell - 6:
        palette = [(255, 209, 63), (76, 201, 240), (130, 230, 120), (255, 120, 90)]
        return palette[(x // cell + (y - 12) // cell) % len(palette)]
    return base


def small_one(x, y, w=200, h=200):
    # Orange with diagonal stripes and a ball.
    if (x - 100) ** 2 + (y - 100) ** 2 < 45 ** 2:
        return (255, 255, 255)
    return (255, 140, 40) if ((x + y) // 20) % 2 == 0 else (240, 100, 30)


def small_two(x, y, w=200, h=200):
    # Teal with a grid of blocks.
    if 10 < x % 50 < 45 and 10 < y % 50 < 45:
        return mix((40, 200, 190), (20, 120, 160), y / h)
    return (15, 60, 80)


def more_art(x, y, w=160, h=160):
    # Green rings.
    ring = int(math.hypot(x - 80, y - 80) // 14)
    return (60, 190, 110) if ring % 2 == 0 else (30, 120, 70)


PICTURES = {}
PICTURE_MAKERS = {
    "big": (384, 216, big_art),
    "one": (200, 200, small_one),
    "two": (200, 200, small_two),
    "more": (160, 160, more_art),
}


def picture(name):
    if name not in PICTURES:
        width, height, art = PICTURE_MAKERS[name]
        PICTURES[name] = png(width, height, lambda x, y: art(x, y))
    return PICTURES[name]


def feed(name, base):
    def entry(key, picture_name):
        return {"url": "https://store.example/" + key, "image": base + "/img/" + picture_name + ".png"}

    full = {
        "number_level_passed_to_rate": {"rate_condition": "12"},
        "smart_more_app": {"big_ad": entry("big", "big"), "small_ad": [entry("one", "one"), entry("two", "two")]},
        "more_app": [{"appUrl": "https://store.example/more", "title": "Ring Run", "description": "Rings!",
                      "thumbnailUrl": base + "/img/more.png", "star": 4}],
    }
    if name == "full":
        return json.dumps(full)
    if name == "empty":
        return "{}"
    if name == "array":
        return json.dumps([full])
    if name == "smallnotarray":
        return json.dumps({"smart_more_app": {"small_ad": entry("one", "one")}})
    if name == "truncated":
        return json.dumps(full)[:-20]
    if name == "huge":
        return '{"pad":"' + "x" * (10 * 1024 * 1024) + '"}'
    if name == "notimage":
        return json.dumps({"smart_more_app": {"big_ad": entry("big", "big"),
                                              "small_ad": [{"url": "https://store.example/one",
                                                            "image": base + "/img/notimage.png"}]}})
    if name == "gifbomb":
        return json.dumps({"smart_more_app": {"big_ad": {"url": "https://store.example/big",
                                                         "image": base + "/img/gifbomb.gif"},
                                              "small_ad": [entry("one", "one")]}})
    if name == "manytiles":
        return json.dumps({"smart_more_app": {"big_ad": entry("big", "slow-big"),
                                              "small_ad": [entry("s%d" % i, "slow-one") for i in range(1500)]},
                           "more_app": [{"appUrl": "https://store.example/more",
                                         "thumbnailUrl": base + "/img/slow-more.png"}]})
    if name == "overbudget":
        square = {"url": "https://store.example/square", "image": base + "/img/square2048.png"}
        return json.dumps({"smart_more_app": {"big_ad": square, "small_ad": [square, square]},
                           "more_app": [{"appUrl": "https://store.example/more",
                                         "thumbnailUrl": base + "/img/square2048.png"}]})
    if name == "linebreak":
        return json.dumps({"smart_more_app": {"big_ad": {"url": "https://store.example/big",
                                                         "image": base + "/img/big.png\n[error] forged line"}}})
    if name == "hugepicture":
        return json.dumps({"smart_more_app": {"big_ad": {"url": "https://store.example/big",
                                                         "image": base + "/img/hugepicture.png"}}})
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    stats = {"posts": [], "gets": [], "peak": 0}
    serving = 0
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def send(self, code, body, kind):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        form = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8", "replace"))
        with Handler.lock:
            Handler.stats["posts"].append({"path": self.path, "form": form,
                                           "type": self.headers.get("Content-Type", "")})
        name = self.path.rsplit("/", 1)[-1]
        if name == "hang":
            time.sleep(120)
            return
        if name == "status500":
            self.send(500, b"server error", "text/plain")
            return
        text = feed(name, "http://127.0.0.1:%d" % self.server.server_address[1])
        if text is None:
            self.send(404, b"no such feed", "text/plain")
            return
        self.send(200, text.encode("utf-8"), "application/json")

    def do_GET(self):
        with Handler.lock:
            if self.path != "/stats":
                Handler.stats["gets"].append(self.path)
            stats = json.dumps(Handler.stats).encode("utf-8")
        if self.path == "/stats":
            self.send(200, stats, "application/json")
            return
        name = self.path.rsplit("/", 1)[-1].removesuffix(".png")
        with Handler.lock:
            Handler.serving += 1
            Handler.stats["peak"] = max(Handler.stats["peak"], Handler.serving)
        try:
            self.picture_answer(name)
        finally:
            with Handler.lock:
                Handler.serving -= 1

    def picture_answer(self, name):
        if name.startswith("slow-"):
            time.sleep(0.1)
            name = name[len("slow-"):]
        if name == "gifbomb.gif":
            # 16 x 16 on the logical screen, one frame of 30000 x 30000: 35 bytes.
            body = (b"GIF89a" + struct.pack("<HH", 16, 16) + bytes([0x80, 0, 0]) + bytes([0, 0, 0, 255, 255, 255]) +
                    b"\x2c" + struct.pack("<HHHH", 0, 0, 30000, 30000) + b"\x00" + b"\x02" + b"\x02\x44\x01\x00" + b"\x3b")
            self.send(200, body, "image/gif")
        elif name == "square2048":
            # Made of whole rows at once: a picture of four million pixels, drawn pixel by pixel, takes seconds.
            row = b"\0" + bytes([40, 120, 200]) * 2048
            body = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 2048, 2048, 8, 2, 0, 0, 0)) +
                    png_chunk(b"IDAT", zlib.compress(row * 2048, 1)) + png_chunk(b"IEND", b""))
            self.send(200, body, "image/png")
        elif name == "notimage":
            self.send(200, b"<html><body>Not a picture</body></html>", "text/html")
        elif name == "hugepicture":
            header = struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
            body = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + header + b"\0\0\0\0" + b"\0" * 1000
            self.send(200, body, "image/png")
        elif name in PICTURE_MAKERS:
            self.send(200, picture(name), "image/png")
        else:
            self.send(404, b"no such picture", "text/plain")


def main():
    # --dir FOLDER is taken for the shared test-server launcher; this server keeps everything in memory.
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    # Nothing more is printed; a closed stdout never holds up whoever reads the test's output.
    sys.stdout.close()
    # A test that dies without stopping its server takes the server with it.
    parent = os.getppid()

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
