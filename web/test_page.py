#!/usr/bin/env python3
"""Plays the web build in headless Chromium through chromedriver's W3C WebDriver HTTP API.

Steps: the page shows the Idle screen (screenshot to <build>/idle.png); ?autoplay=1 lets the bot win
level 1, its sounds waiting for a click; a plain reload finds the progress kept (the player is at
level 2); turned to landscape, the canvas follows the window (screenshot <build>/landscape.png). Any
console error or uncaught exception on the page, or a step over its time, fails the run. Prints the
time to the first frame and exits non-zero on failure. Python's standard library only.

usage: test_page.py --url http://127.0.0.1:PORT/ --build DIR [--chromium PATH] [--chromedriver PATH]
"""
import argparse
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

FIRST_LOAD_SECONDS = 120
AUTOPLAY_SECONDS = 300
STORE_SECONDS = 30


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    def __init__(self, base):
        self.base = base
        self.session = None

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read().decode() or "{}").get("value")
        except urllib.error.HTTPError as e:
            detail = e.read().decode(errors="replace")
            raise Failure(f"webdriver {method} {path}: HTTP {e.code}: {detail[:600]}") from None

    def s(self, method, path, body=None, timeout=60):
        return self.call(method, f"/session/{self.session}{path}", body, timeout)

    def start(self, chromium, args):
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": args},
            "goog:loggingPrefs": {"browser": "ALL"},
        }}}
        value = self.call("POST", "/session", caps, timeout=120)
        self.session = value["sessionId"]

    def stop(self):
        if self.session:
            try:
                self.call("DELETE", f"/session/{self.session}", timeout=30)
            except Exception:
                pass
            self.session = None

    def js(self, script, *args):
        return self.s("POST", "/execute/sync", {"script": script, "args": list(args)})

    def logs(self):
        # chromedriver keeps the legacy log endpoint under /se/log.
        for path in ("/se/log", "/log"):
            try:
                return self.s("POST", path, {"type": "browser"}) or []
            except Failure:
                continue
        return []


class Page:
    """The browser plus everything its console said, checked for errors as it comes."""

    def __init__(self, driver):
        self.d = driver
        self.lines = []

    def pump(self):
        errors = []
        for entry in self.d.logs():
            text = entry.get("message", "")
            level = entry.get("level", "")
            self.lines.append(text)
            print(f"  console {level.lower()}: {text}", flush=True)
            if level == "SEVERE":
                errors.append(text)
        if errors:
            raise Failure(f"the page reported an error: {errors[0]}")

    def open(self, url):
        print(f"open {url}", flush=True)
        self.d.s("POST", "/url", {"url": url}, timeout=120)

    def state(self):
        return self.d.js("var M = window.Module || {}; return {state: M.flState, level: M.flLevel, "
                         "first: M.flFirstFrameMs, idle: M.flStorageIdle ? M.flStorageIdle() : null, "
                         "syncs: M.flSyncsDone};")

    def wait(self, what, seconds, done):
        deadline = time.monotonic() + seconds
        while True:
            self.pump()
            st = self.state()
            if done(st):
                return st
            if time.monotonic() > deadline:
                raise Failure(f"timed out after {seconds} s waiting for {what} (page state {st})")
            time.sleep(0.25)

    def saw(self, pattern):
        return any(re.search(pattern, line) for line in self.lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--url", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--chromedriver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    o = ap.parse_args()

    profile = tempfile.mkdtemp(prefix="flightlines-web-test-")
    port = free_port()
    driver_log = os.path.join(profile, "chromedriver.log")
    server = subprocess.Popen([o.chromedriver, f"--port={port}", "--allowed-ips=127.0.0.1",
                               f"--log-path={driver_log}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d = WebDriver(f"http://127.0.0.1:{port}")
    args = ["--headless=new", "--window-size=540,960", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--ignore-gpu-blocklist", "--disable-quic", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-extensions", "--disable-default-apps",
            f"--user-data-dir={os.path.join(profile, 'profile')}"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    code = 1
    try:
        for _ in range(100):
            try:
                if (d.call("GET", "/status", timeout=5) or {}).get("ready"):
                    break
            except Exception:
                pass
            time.sleep(0.1)
        else:
            raise Failure("chromedriver did not start")
        d.start(o.chromium, args)
        page = Page(d)
        base = o.url.rstrip("/") + "/"

        page.open(base)
        if not d.js("var c = document.createElement('canvas'); return !!c.getContext('webgl2');"):
            raise Failure("this Chromium has no WebGL 2 (software GL through SwiftShader)")
        st = page.wait("the Idle screen", FIRST_LOAD_SECONDS, lambda s: s.get("state") == "Idle")
        first_ms = st.get("first")
        if st.get("level") != 1:
            raise Failure(f"a fresh profile should start at level 1, the page says {st.get('level')}")
        time.sleep(1.0)  # a few frames more, so the screenshot shows the settled screen
        page.pump()
        shot = os.path.join(o.build, "idle.png")
        with open(shot, "wb") as f:
            f.write(base64.b64decode(d.s("GET", "/screenshot")))
        print(f"ok: the Idle screen at level 1; first frame after {first_ms:.0f} ms; screenshot {shot}", flush=True)

        page.open(base + "?autoplay=1")
        page.wait("the bot to finish level 1", AUTOPLAY_SECONDS,
                  lambda s: page.saw(r"autoplay: \d+ levels? played"))
        if not page.saw(r"autoplay: 1 levels played, 1 won, 0 lost"):
            raise Failure("the bot did not win level 1: " +
                          next((l for l in page.lines if "autoplay:" in l), "no result line"))
        page.wait("the progress to reach the browser's storage", STORE_SECONDS,
                  lambda s: s.get("idle") is True and (s.get("syncs") or 0) > 0)
        print("ok: autoplay: level 1 won", flush=True)

        # The bot's sounds opened the audio, which the browser holds until a gesture; a click on the sky
        # beside the board starts it.
        audio = "var s = window.Module && Module.SDL2; return s && s.audioContext ? s.audioContext.state : 'none';"
        before = d.js(audio)
        if before != "suspended":
            raise Failure(f"before any gesture the page's audio should wait, it is '{before}'")
        d.s("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                                              "actions": [{"type": "pointerMove", "duration": 0, "x": 5, "y": 300,
                                                           "origin": "viewport"},
                                                          {"type": "pointerDown", "button": 0},
                                                          {"type": "pointerUp", "button": 0}]}]})
        page.wait("the audio to start after a click", 10, lambda s: d.js(audio) == "running")
        print("ok: sound waits for the first gesture and starts with it", flush=True)

        page.lines.clear()
        page.open(base)
        st = page.wait("the Idle screen after the reload", FIRST_LOAD_SECONDS, lambda s: s.get("state") == "Idle")
        if st.get("level") != 2:
            raise Failure(f"the progress was not kept: after the reload the player is at level {st.get('level')}, not 2")
        page.pump()
        print("ok: progress kept over a reload (level 2)", flush=True)

        # A phone turned on its side: the canvas follows the window at the device's pixel ratio.
        d.s("POST", "/window/rect", {"width": 960, "height": 540})
        deadline = time.monotonic() + 20
        while True:
            time.sleep(0.5)
            page.pump()
            size = d.js("var c = document.getElementById('canvas'); return {cw: c.width, ch: c.height, "
                        "w: window.innerWidth, h: window.innerHeight, dpr: window.devicePixelRatio};")
            fits = (size["w"] > size["h"] and abs(size["cw"] - size["w"] * size["dpr"]) <= 2
                    and abs(size["ch"] - size["h"] * size["dpr"]) <= 2)
            if fits:
                break
            if time.monotonic() > deadline:
                raise Failure(f"the canvas did not follow the window into landscape: {size}")
        time.sleep(0.5)
        page.pump()
        if d.js("return window.Module.flState;") != "Idle":
            raise Failure("the game left the Idle screen on turning to landscape")
        shot = os.path.join(o.build, "landscape.png")
        with open(shot, "wb") as f:
            f.write(base64.b64decode(d.s("GET", "/screenshot")))
        print(f"ok: landscape {size['w']}x{size['h']}, canvas {size['cw']}x{size['ch']}; screenshot {shot}", flush=True)
        print(f"web-test: passed; first frame after {first_ms:.0f} ms", flush=True)
        code = 0
    except Failure as e:
        print(f"web-test: FAILED: {e}", flush=True)
    finally:
        d.stop()
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(profile, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
