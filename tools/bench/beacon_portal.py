#!/usr/bin/env python3
"""The demo portal with a beacon: every page it serves reports its load event back.

The same pages as tools/portal/portal.py, each with one script added at its end that, on the
page's load event, asks for /bench-loaded.  The moment that request arrives (CLOCK_MONOTONIC, in
nanoseconds) goes to the --beacon file with the page's path, so the real program and the bare
web view are timed by the same witness, outside both.

    python3 tools/bench/beacon_portal.py --port 18183 --beacon FILE
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "portal"))
import portal  # noqa: E402

BEACON = ("<script>addEventListener('load',function(){var r=new XMLHttpRequest();"
          "r.open('GET','/bench-loaded?'+encodeURIComponent(location.pathname+location.search));"
          "r.send();});</script>")

_route = portal.route
_beacon_file = None


def route(path, query):
    if path == "/bench-loaded":
        with open(_beacon_file, "a") as out:
            out.write("%d %s\n" % (time.monotonic_ns(), query))
        return 200, ""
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
