#!/usr/bin/env python3
"""Demo publisher portal for Velmora.

Serves the landing page (login and server choice), the demo game page and the
top-up, service and official-site pages on loopback, so the client can show the
whole flow on a machine with no publisher and no network.  Standard library only:
a fresh Debian machine runs it with what it ships.

    python3 tools/portal/portal.py [--host 127.0.0.1] [--port 18080] [--log FILE] [--brand DIR]

With --brand, the pages stand at the brand's four paths (its brand.json "portal") and carry its
product and publisher, so that a brand's programs show their whole flow too.
"""

import argparse
import html
import http.server
import json
import os
import re
import signal
import socket
import sys
import threading
import urllib.parse

PUBLISHER = "Zentrova网络"
GAME = "Velmora"

LANDING_PATH = "/url/weiduan.php"
PAY_PATH = "/url/pay.php"
SERVICE_PATH = "/url/service.php"
SITE_PATH = "/url/guanwang.php"
# Where a page tells the size of its view when its first script runs (a game sizes its canvas
# from it); the portal answers nothing and only logs the request.
VIEW_PATH = "/url/view.php"

# (sid, name, state).  "维护" servers are listed but cannot be entered, like a
# real list during a maintenance window.
SERVERS = [
    ("1", "1区 晨曦之地", "流畅"),
    ("2", "2区 星落平原", "流畅"),
    ("3", "3区 龙脊山脉", "火爆"),
    ("4", "4区 永夜港湾", "火爆"),
    ("5", "5区 苍穹之塔", "新服"),
    ("6", "6区 风暴之眼", "维护"),
]
RECOMMENDED_SID = "5"

# The game page needs these; "isclient" only tells who is asking, so a plain
# browser that carries the three still gets the game.
GAME_KEYS = ("uid", "token", "sid")


def esc(value):
    return html.escape(value, quote=True)


def js_string(value):
    """A JavaScript string literal that is also safe inside an HTML <script>."""
    text = json.dumps(value, ensure_ascii=True)
    return text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def fill(template, **values):
    """Replaces {{NAME}} markers in one pass, so text inside a value is never
    taken for a marker; values must already be escaped for their place."""
    def value(match):
        return values[match.group(1)]
    return _MARKER.sub(value, template)


_MARKER = re.compile(r"\{\{([A-Z_]+)\}\}")


def query_values(query):
    """First value of each parameter; undecodable bytes become U+FFFD, never an error."""
    parsed = urllib.parse.parse_qs(query, keep_blank_values=True, errors="replace")
    return {key: vals[0] for key, vals in parsed.items()}


def server_name(sid):
    for server_id, name, _state in SERVERS:
        if server_id == sid:
            return name
    return None


def page(name):
    """One of the pages' files in pages/, as it is: every byte of it is served."""
    with open(os.path.join(PAGES, name), encoding="utf-8", newline="") as f:
        return f.read()


# Every bit of the pages beside the code that fills them: each file is a page, a part of one
# (its style, its script, a repeated piece) or the frame the site's pages share, with {{NAME}}
# markers where the code puts its values.
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
HEAD_COMMON = page("head.html")

FONT_STACK = ('"Microsoft YaHei","PingFang SC","Noto Sans CJK SC","Source Han Sans SC",'
              '"WenQuanYi Micro Hei",sans-serif')

# --------------------------------------------------------------------------
# Landing page: exactly 660 x 440, the size of the client's login panel.
# --------------------------------------------------------------------------

LANDING_TEMPLATE = page("landing.html")


SERVER_BUTTON = page("server_button.html")


def server_button(sid, name, state, wide=False):
    css = {"火爆": "s-hot", "新服": "s-new", "维护": "s-off"}.get(state, "s-ok")
    # Half-width tiles have no room for the state word; the dot and the legend say it.
    tag = "<em>%s</em>" % esc(state) if wide else ""
    if wide:
        css += " wide"
    return fill(SERVER_BUTTON, CLASS=css, SID=esc(sid), NAME=esc(name), STATE=esc(state), TAG=tag)


def landing_page(params):
    gn = params.get("gn", "")
    own = LANDING_PATH + ("?gn=" + urllib.parse.quote(gn, safe="") if "gn" in params else "")
    recommended = [s for s in SERVERS if s[0] == RECOMMENDED_SID]
    return fill(
        LANDING_TEMPLATE,
        HEAD=HEAD_COMMON,
        FONT=FONT_STACK,
        PUBLISHER=esc(PUBLISHER),
        SELF=js_string(own),
        RECOMMENDED="".join(server_button(*s, wide=True) for s in recommended),
        SERVER_LIST="\n  ".join(server_button(*s) for s in SERVERS),
    )


# --------------------------------------------------------------------------
# Demo game page: a full-window animated scene with a game HUD.
# --------------------------------------------------------------------------

GAME_TEMPLATE = page("game.html")


def game_page(params):
    sid = params.get("sid", "")
    account = params.get("acc", "")
    name = server_name(sid)
    if name is not None:
        server_label = name
    elif sid:
        server_label = "S" + sid + "区"
    else:
        server_label = "未知服务器"
    shown_account = account if account else "游客"
    return fill(
        GAME_TEMPLATE,
        HEAD=HEAD_COMMON,
        FONT=FONT_STACK,
        PUBLISHER=esc(PUBLISHER),
        SERVER=esc(server_label),
        ACCOUNT=esc(shown_account),
        INITIAL=esc(shown_account[:1].upper()),
    )


# --------------------------------------------------------------------------
# Publisher site pages, opened in the user's own browser.
# --------------------------------------------------------------------------

SITE_TEMPLATE = page("site.html")


def site_page(title, body, active="", css="", script=""):
    nav = {key: (' class="on"' if key == active else "") for key in ("NAV_SITE", "NAV_PAY", "NAV_SERVICE")}
    return fill(SITE_TEMPLATE, HEAD=HEAD_COMMON, FONT=FONT_STACK, PUBLISHER=esc(PUBLISHER), TITLE=esc(title),
                BODY=body, CSS=css, SCRIPT=script, **nav)


OFFICIAL_CSS = page("official.css")

OFFICIAL_BODY = page("official.html")


def official_page():
    return site_page("官网首页", OFFICIAL_BODY, active="NAV_SITE", css=OFFICIAL_CSS)


PAY_CSS = page("pay.css")

PAY_PACKAGES = [
    ("60", "6", "首充双倍"), ("300", "30", ""), ("680", "68", ""), ("980", "98", "加赠10%"),
    ("1980", "198", "加赠12%"), ("3280", "328", "加赠15%"), ("6480", "648", "超值"), ("12960", "1296", "至尊"),
]

PAY_SCRIPT = page("pay_script.html")


PAY_BODY = page("pay.html")
PAY_WHO = page("pay_who.html")
PAY_INCOMPLETE = page("pay_incomplete.html")
PAY_NO_LOGIN = page("pay_no_login.html")
PAY_TILE = page("pay_tile.html")


def pay_page(params):
    server = params.get("server", "")
    account = params.get("account", "")
    if server or account:
        name = server_name(server)
        server_text = (name + "（" + server + "）") if name else server
        who = fill(PAY_WHO, ACCOUNT=esc(account) if account else "未提供", SERVER=esc(server_text) if server else "未提供")
        if not (server and account):
            who += PAY_INCOMPLETE
    else:
        who = PAY_NO_LOGIN
    tiles = "".join(
        fill(PAY_TILE, ON=' class="on"' if ix == 0 else "", TAG="<i>%s</i>" % esc(tag) if tag else "",
             INGOTS=esc(ingots), PRICE=esc(price))
        for ix, (ingots, price, tag) in enumerate(PAY_PACKAGES))
    body = fill(PAY_BODY, WHO=who, TILES=tiles)
    return site_page("账号充值", body, active="NAV_PAY", css=PAY_CSS, script=PAY_SCRIPT)


SERVICE_CSS = page("service.css")

SERVICE_BODY = page("service.html")

SERVICE_SCRIPT = page("service_script.html")


def service_page():
    return site_page("客服中心", SERVICE_BODY, active="NAV_SERVICE", css=SERVICE_CSS, script=SERVICE_SCRIPT)


NOT_FOUND_BODY = page("not_found.html")


def not_found_page():
    return site_page("页面不存在", NOT_FOUND_BODY)


def method_not_allowed_page():
    return site_page("不支持的请求", NOT_FOUND_BODY.replace("404", "405").replace(
        "你要找的页面已迷失在星陨之门的另一侧……", "此页面不接受这种请求方式。"))


# The default brand's paths, as the pages' own links name them; a brand's are put in their place.
DEFAULT_PATHS = (LANDING_PATH, PAY_PATH, SERVICE_PATH, SITE_PATH)


def use_brand(folder):
    """Serves the pages at the brand's paths, with its product and publisher."""
    global LANDING_PATH, PAY_PATH, SERVICE_PATH, SITE_PATH, GAME, PUBLISHER
    with open(folder.rstrip("/") + "/brand.json", encoding="utf-8") as f:
        brand = json.load(f)
    portal = brand["portal"]
    LANDING_PATH, PAY_PATH, SERVICE_PATH, SITE_PATH = (
        urllib.parse.urlsplit(portal[k]).path for k in ("landing", "top_up", "service", "official"))
    GAME, PUBLISHER = brand["product"], brand["publisher"]


def brand_links(body):
    """The pages' links to the default paths, at the paths in use."""
    for default, used in zip(DEFAULT_PATHS, (LANDING_PATH, PAY_PATH, SERVICE_PATH, SITE_PATH)):
        if default != used:
            body = body.replace(default, used)
    return body


def route(path, query):
    """(status, html) for a GET of path?query."""
    params = query_values(query)
    if path == LANDING_PATH:
        if all(key in params for key in GAME_KEYS):
            return 200, game_page(params)
        return 200, landing_page(params)
    if path == PAY_PATH:
        return 200, pay_page(params)
    if path == SERVICE_PATH:
        return 200, service_page()
    if path == SITE_PATH:
        return 200, official_page()
    if path == VIEW_PATH:
        return 204, ""
    return 404, not_found_page()


# --------------------------------------------------------------------------
# HTTP plumbing
# --------------------------------------------------------------------------

class RequestLog:
    """Appends the raw request target of every request, one per line."""

    def __init__(self, path):
        self._lock = threading.Lock()
        self._file = open(path, "ab", buffering=0) if path else None

    def write(self, method, target):
        if self._file is None:
            return
        # http.server decodes the request line as Latin-1; encoding back gives
        # the bytes exactly as the client sent them.
        line = (method + " " + target).encode("latin-1", "replace") + b"\n"
        with self._lock:
            self._file.write(line)

    def close(self):
        if self._file is not None:
            self._file.close()


class PortalHandler(http.server.BaseHTTPRequestHandler):
    server_version = "ZentrovaPortal/1.0"
    sys_version = ""

    def _target_parts(self):
        parts = urllib.parse.urlsplit(self.path)
        return parts.path, parts.query

    def _send(self, status, body, with_body=True, extra=()):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("X-UA-Compatible", "IE=edge")
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if with_body:
            self.wfile.write(data)

    def _serve(self, with_body):
        self.server.request_log.write(self.command, self.path)
        path, query = self._target_parts()
        status, body = route(path, query)
        self._send(status, brand_links(body), with_body)

    def do_GET(self):
        self._serve(True)

    def do_HEAD(self):
        self._serve(False)

    def _refuse(self):
        self.server.request_log.write(self.command, self.path)
        self._send(405, method_not_allowed_page(), extra=(("Allow", "GET, HEAD"),))

    do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = _refuse

    def log_request(self, code="-", size="-"):
        # Requests go to --log in a fixed form; stderr stays for errors.
        pass


class PortalServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, request_log, handler=PortalHandler):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        self.request_log = request_log
        super().__init__(address, handler)


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Velmora demo portal (loopback HTTP server).")
    parser.add_argument("--host", default="127.0.0.1", help="address to bind (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=18080, help="port to bind, 0 for any free port (default 18080)")
    parser.add_argument("--log", metavar="FILE", help="append one line per request: METHOD PATH?QUERY")
    parser.add_argument("--brand", metavar="DIR", help="serve at this brand folder's paths, with its names")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    if args.brand:
        use_brand(args.brand)

    def on_term(_signum, _frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, on_term)
    try:
        request_log = RequestLog(args.log)
    except OSError as err:
        print("portal: cannot open log file: %s" % err, file=sys.stderr)
        return 1
    try:
        httpd = PortalServer((args.host, args.port), request_log)
    except OSError as err:
        print("portal: cannot listen on %s:%d: %s" % (args.host, args.port, err), file=sys.stderr)
        request_log.close()
        return 1
    host, port = httpd.server_address[:2]
    shown_host = "[%s]" % host if ":" in host else host
    try:
        print("portal listening on http://%s:%d" % (shown_host, port), flush=True)
    except OSError:
        pass  # started with no one reading stdout; serving matters more than the notice
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        httpd.server_close()
        request_log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
