# A portal for the tests of what the web views keep and show: cookies, sound and the moments
# before a page paints. Its landing page sets two cookies (one with Max-Age, one for the session),
# reports what the browser sent back, whether sound could start without a click, and then goes
# to the game start address; the game page reports the same sound, then asks for /beat four times
# a second, each time with what cookies the browser sends. A page is held back while
# the file <log>.hold-<page> exists ("landing" or "game"), so a test sees the view while its
# page is still loading. The log gets one line per request:
#   landing cookie=<Cookie header, or -> | game cookie=... | seen cookie=... | beat cookie=... |
#   sound page=<landing|game>&play=<resolved|rejected:<name>>&context=<state> | <other path>
#   python3 webdata_portal.py <port> <log file>
import http.server, os, sys, time

port, log_path = int(sys.argv[1]), sys.argv[2]
log = open(log_path, "a", buffering=1)
GAME = "/url/weiduan.php?gn=qzlt&uid=7&token=t0k&sid=5&acc=player1&isclient=1"

# Sound that starts by itself: a quarter second of silence as a WAV file made in the page, an
# <audio> element's play() and an AudioContext, neither after a gesture. The context's state is
# read once it has answered resume() (or after two seconds, as it was then).
SOUND = """
function wav() {
  var n = 2205, b = new DataView(new ArrayBuffer(44 + n * 2));
  function str(at, t) { for (var i = 0; i < t.length; i++) b.setUint8(at + i, t.charCodeAt(i)); }
  str(0, 'RIFF'); b.setUint32(4, 36 + n * 2, true); str(8, 'WAVEfmt '); b.setUint32(16, 16, true);
  b.setUint16(20, 1, true); b.setUint16(22, 1, true); b.setUint32(24, 8820, true); b.setUint32(28, 17640, true);
  b.setUint16(32, 2, true); b.setUint16(34, 16, true); str(36, 'data'); b.setUint32(40, n * 2, true);
  return URL.createObjectURL(new Blob([b.buffer], {type: 'audio/wav'}));
}
function sound(page, then) {
  var play = null, context = null;
  function told() {
    if (play === null || context === null) return;
    new Image().src = '/sound?page=' + page + '&play=' + play + '&context=' + context;
    if (then) setTimeout(then, 100);
  }
  var audio = new Audio(wav());
  var p = audio.play();
  if (p && p.then) p.then(function () { play = 'resolved'; told(); },
                          function (e) { play = 'rejected:' + e.name; told(); });
  else { play = 'nopromise'; told(); }
  var ctx = window.AudioContext ? new AudioContext() : null;
  if (!ctx) { context = 'none'; told(); return; }
  var done = false;
  function state() { if (!done) { done = true; context = ctx.state; told(); } }
  ctx.resume().then(state, state);
  setTimeout(state, 2000);
}
"""
LANDING = """<!doctype html><html><body style="margin:0;background:#203040">
<script>%s
new Image().src = '/seen';
sound('landing', function () { location.href = '%s'; });
</script></body></html>""" % (SOUND, GAME)
GAME_PAGE = """<!doctype html><html><body style="margin:0;background:#3a7a3a">
<script>%s
sound('game');
setInterval(function () { new Image().src = '/beat?' + Date.now(); }, 250);
</script></body></html>""" % SOUND


class Handler(http.server.BaseHTTPRequestHandler):
    def hold(self, page):
        # Bounded: a test that died leaves no request hanging for ever.
        end = time.monotonic() + 60
        while os.path.exists(log_path + ".hold-" + page) and time.monotonic() < end:
            time.sleep(0.02)

    def do_GET(self):
        cookie = self.headers.get("Cookie") or "-"
        body, cookies = b"", []
        if self.path.startswith("/url/weiduan.php"):
            page = "game" if "isclient=" in self.path else "landing"
            log.write("%s cookie=%s\n" % (page, cookie))
            self.hold(page)
            body = (GAME_PAGE if page == "game" else LANDING).encode()
            if page == "landing":
                cookies = ["kept=1; Max-Age=86400; Path=/", "session=1; Path=/"]
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
        else:
            if self.path == "/seen" or self.path.startswith("/beat?"):
                log.write("%s cookie=%s\n" % (self.path[1:5], cookie))
            elif self.path.startswith("/sound?"):
                log.write("sound %s\n" % self.path[len("/sound?"):])
            else:
                log.write(self.path + "\n")
            self.send_response(204)
        for c in cookies:
            self.send_header("Set-Cookie", c)
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
