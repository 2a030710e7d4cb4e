#!/usr/bin/env python3
"""The demo portal with a beacon: every page it serves reports its load event back.

The same pages as tools/portal/portal.py, each with one script added at its end that, on the
page's load event, asks for /bench-loaded.  The moment that request arrives (CLOCK_MONOTONIC, in
nanoseconds) goes to the --beacon file with the page's path, so the real program and the bare
web view are timed by the same witness, outside both.

    python3 tools/bench/beacon_portal.py --port 18183 --beacon FILE

For the frame-rate figure the game start address can serve a sprite stress scene of a real engine
instead of the demo game (tools/bench/sprites.html with the vendored pixi.js): a request for
/bench-game?mode=sprites&count=N&warm=MS&span=MS switches to it, /bench-game?mode=demo back. The
scene reports its counted frames to /bench-fps, which go to the beacon file as "fps:" lines.
"""
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "portal"))
import portal  # noqa: E402

BEACON = ("<script>addEventListener('load',function(){var r=new XMLHttpRequest();"
          "r.open('GET','/bench-loaded?'+encodeURIComponent(location.pathname+location.search));"
          "r.send();});</script>")

HERE = os.path.dirname(os.path.abspath(__file__))

_route = portal.route
_beacon_file = None
_scene = None  # the sprite scene's page while it stands in for the game, else None


def stamp(line):
    with open(_beacon_file, "a") as out:
        out.write("%d %s\n" % (time.monotonic_ns(), line))


def sprite_scene(values):
    with open(os.path.join(HERE, "sprites.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(HERE, "pixi", "pixi.min.js"), encoding="utf-8") as f:
        engine = f.read()
    for key in ("count", "warm", "span"):
        page = page.replace("{{%s}}" % key.upper(), str(int(values[key])))
    return page.replace("{{PIXI}}", engine)


def route(path, query):
    global _scene
    if path == "/bench-loaded":
        stamp(query)
        return 200, ""
    if path == "/bench-fps":
        stamp("fps:" + query)
        return 200, ""
    if path == "/bench-game":
        values = dict(urllib.parse.parse_qsl(query))
        _scene = sprite_scene(values) if values.get("mode") == "sprites" else None
        return 200, "ok"
    params = portal.query_values(query)
    if _scene is not None and path == portal.LANDING_PATH and all(k in params for k in portal.GAME_KEYS):
        status, body = 200, _scene
    else:
        status, body = _route(path, query)
    if "</body>" in body:
        body = body.replace("</body>", BEACON + "</body>", 1)
    else:
        body += BEACON
    return status, body


def main():
    global _beacon_file
    argv = sys.argv[1:]
    i = argv.index("--beacon")
    _beacon_file = argv[i + 1]
    del argv[i:i + 2]
    portal.route = route
    return portal.main(argv)


if __name__ == "__main__":
    sys.exit(main())
