#!/usr/bin/env python3
"""A small local HTTP server for the tests of web requests and remote settings.

Prints the port it listens on (127.0.0.1, a free port) as its first line, then
serves until it is killed:

  GET  /file/NAME     the file NAME of --dir, read afresh on every request (404 when missing)
  GET  /slow/NAME     the same after 0.3 s
  GET  /paced/MS/NAME the same after MS milliseconds, counted among the requests served at once
  GET  /peak          {"peak": most /paced requests served at once, "count": how many} since the last /peak
  GET  /status/CODE   an answer with that HTTP status
  GET  /big/BYTES     an answer of BYTES bytes
  GET  /hang          takes the connection and never answers
  POST /echo          the request's body, as it came
"""
import argparse
import http.server
import json
import os
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()
    folder = os.path.abspath(args.dir)
    paced = {"now": 0, "peak": 0, "count": 0}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *_):
            pass

        def answer(self, code, body, content_type="application/json"):
            self.send_response(code)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            parts = self.path.split("/")
            if len(parts) == 3 and parts[1] in ("file", "slow"):
                if parts[1] == "slow":
                    time.sleep(0.3)
                name = os.path.basename(parts[2])
                try:
                    with open(os.path.join(folder, name), "rb") as file:
                        self.answer(200, file.read())
                except OSError:
                    self.answer(404, b"missing")
            elif len(parts) == 4 and parts[1] == "paced":
                with lock:
                    paced["now"] += 1
                    paced["count"] += 1
                    paced["peak"] = max(paced["peak"], paced["now"])
                time.sleep(int(parts[2]) / 1000.0)
                with lock:
                    paced["now"] -= 1
                self.answer(200, parts[3].encode())
            elif self.path == "/peak":
                with lock:
                    body = json.dumps({"peak": paced["peak"], "count": paced["count"]}).encode()
                    paced["peak"] = paced["now"]
                    paced["count"] = 0
                self.answer(200, body)
            elif len(parts) == 3 and parts[1] == "status":
                self.answer(int(parts[2]), b"status")
            elif len(parts) == 3 and parts[1] == "big":
                self.answer(200, b"x" * int(parts[2]), "text/plain")
            elif self.path == "/hang":
                threading.Event().wait()
            else:
                self.answer(404, b"unknown")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if self.path == "/echo":
                self.answer(200, body, self.headers.get("Content-Type", "text/plain"))
            else:
                self.answer(404, b"unknown")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    sys.stdout.close()
    server.serve_forever()


if __name__ == "__main__":
    main()
