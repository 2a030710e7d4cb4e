# A portal for the page dialog and fullscreen checks. Its landing page has one big button per
# question (alert, confirm, prompt, leaving the page, fullscreen, the game) and two frames of
# another host (localhost, where the portal is 127.0.0.1): an advert that asks prompt() as it
# loads and one whose address answers 401 with a request for a password. Every answer a page
# got, and every click the game page counts, is a request whose path and query go to the log.
#   python3 dialog_portal.py <port> <log file>
import http.server, sys

port, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
GAME = "/url/weiduan.php?gn=qzlt&uid=7&token=t0k3n&sid=5&acc=player1&isclient=1"
# The buttons: 200 x 120 each, three to a row, from the page's top-left corner.
LANDING = """<!doctype html><html><head><style>
body{margin:0;background:#203040}
button{position:absolute;width:200px;height:120px;font-size:20px;border:0}
</style></head><body>
<button id="alert" style="left:10px;top:10px">alert</button>
<button id="confirm" style="left:220px;top:10px">confirm</button>
<button id="prompt" style="left:430px;top:10px">prompt</button>
<button id="leave" style="left:10px;top:140px">leave</button>
<button id="fullscreen" style="left:220px;top:140px">fullscreen</button>
<button id="game" style="left:430px;top:140px">game</button>
<iframe style="position:absolute;left:10px;top:280px;width:300px;height:100px" src="http://localhost:%(port)d/ad"></iframe>
<iframe style="position:absolute;left:330px;top:280px;width:300px;height:100px" src="http://localhost:%(port)d/auth"></iframe>
<script>
function tell(kind, v) { new Image().src = '/got?kind=' + kind + '&v=' + encodeURIComponent(String(v)); }
document.getElementById('alert').onclick = function () { tell('alert', alert('\u63d0\u9192')); };
document.getElementById('confirm').onclick = function () { tell('confirm', confirm('\u7ee7\u7eed\uff1f')); };
document.getElementById('prompt').onclick = function () { tell('prompt', prompt('\u540d\u5b57\uff1f', 'bob')); };
document.getElementById('leave').onclick = function () {
  window.onbeforeunload = function (e) { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };
  location.href = '/left';
  setTimeout(function () { window.onbeforeunload = null; tell('leave', 'stayed'); }, 500);
};
document.getElementById('fullscreen').onclick = function () {
  // A view that refuses fullscreen offers a page no way to ask for it.
  if (!document.documentElement.requestFullscreen) { tell('fullscreen', 'refused'); return; }
  document.documentElement.requestFullscreen().then(function () { tell('fullscreen', 'granted'); },
                                                    function () { tell('fullscreen', 'refused'); });
};
document.getElementById('game').onclick = function () {
  location.href = '%(game)s';
  // Out of sight after the hand-off, the page asks once more.
  setTimeout(function () { tell('hiddenprompt', prompt('\u9690\u85cf')); }, 1500);
};
tell('landing', location.pathname);
// Once every frame has loaded: a password request that waits for an answer holds it back.
window.addEventListener('load', function () { tell('loaded', location.pathname); });
</script></body></html>"""
AD = """<!doctype html><html><body style="margin:0;background:#804020">
<script>new Image().src = '/got?kind=adprompt&v=' + encodeURIComponent(String(prompt('\u5bc6\u7801')));
new Image().src = '/got?kind=adconfirm&v=' + confirm('ok?');</script></body></html>"""
AUTH_REFUSED = """<!doctype html><html><body style="margin:0;background:#208040">
<script>new Image().src = '/got?kind=auth&v=cancelled';</script></body></html>"""
# The game page counts the presses it gets and tells its size when its first script runs.
GAME_PAGE = """<!doctype html><html><body style="margin:0;background:#3a7a3a;height:100vh">
<script>
var n = 0;
document.onmousedown = function () { new Image().src = '/gameclick?n=' + (++n); };
new Image().src = '/view?w=' + window.innerWidth + '&h=' + window.innerHeight;
</script></body></html>"""


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log.write(self.path + (" auth" if self.headers.get("Authorization") else "") + "\n")
        status, body, extra = 200, "", {}
        if self.path.startswith("/url/weiduan.php"):
            body = GAME_PAGE if "isclient=" in self.path else LANDING % {"port": port, "game": GAME}
        elif self.path.startswith("/left"):
            body = LANDING % {"port": port, "game": GAME}
        elif self.path == "/ad":
            body = AD
        elif self.path == "/auth":
            status, body = 401, AUTH_REFUSED
            extra["WWW-Authenticate"] = 'Basic realm="advert"'
        else:
            status = 204
        data = body.encode()
        self.send_response(status)
        for name, value in extra.items():
            self.send_header(name, value)
        if data:
            self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
