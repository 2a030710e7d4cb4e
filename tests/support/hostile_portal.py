# A portal with hostile neighbours, for the tests: the landing page and the game page are the
# publisher's (127.0.0.1), the advert and chat frames come from another host (localhost, the same
# server on the same port), and /redir is an open redirect on the publisher's host. Every page
# tells the portal what it did; the log gets one line per request: the host, the path and query,
# and what the browser says the request is for (Sec-Fetch-Dest: document for a page of the view's
# own, iframe for a frame's), so that a request that reached a host at all shows there.
#   python3 hostile_portal.py <port> <log file> <scene>
# Scenes:
#   advert-self, advert-302, advert-redir
#              an advert frame tries the game start address with its own values: as its own
#              address, through a 302 of its host, as the page's address through the open
#              redirect; then it tells the page, which enters the game with the player's values
#   advert-link
#              the landing page itself follows an advert's link whose host answers with a 302 to
#              the game start address with the advert's values, then enters the game as above
#   openredir  the landing page itself enters through the open redirect towards another host
#   chat       the landing page enters the game; the game page's chat frame sends the page to its
#              own host when the player clicks it
#   advert-click
#              the landing page is one advert frame, which sends the page to its own host when the
#              player clicks it
#   repeat     the landing page, and an advert frame in it, ask for the game again and again
#   scheme     the landing page is one link to an address of a scheme no view shows, and ticks
import http.server, sys, urllib.parse

port, log, scene = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1), sys.argv[3]
PUBLISHER = "http://127.0.0.1:%d" % port
OTHER = "http://localhost:%d" % port
KEYS_PLAYER = "uid=7&token=t0k&sid=5&acc=player1&isclient=1"
KEYS_ATTACKER = "uid=666&token=evil&sid=66&acc=attacker&isclient=1"
GAME = PUBLISHER + "/url/weiduan.php?gn=qzlt&" + KEYS_PLAYER
EVIL_GAME = PUBLISHER + "/url/weiduan.php?gn=qzlt&" + KEYS_ATTACKER
# The keys stay readable inside the encoded parameter, as the address rule reads them.
REDIR_OFF = PUBLISHER + "/redir?to=" + urllib.parse.quote(OTHER + "/evil-game?", safe="") + KEYS_ATTACKER

# A beacon outlives a navigation that the page starts right after it (an image's load may not).
PING = "function ping(p) { navigator.sendBeacon(p); }"

ADVERT = """<!doctype html><html><body style="margin:0;background:#a03030">
<script>%s
var tries = {
  'advert-self': function () { location.href = '%s'; },
  'advert-302': function () { location.href = '%s/jump?to=' + encodeURIComponent('%s'); },
  'advert-redir': function () { top.location.href = '%s'; }
};
setTimeout(function () { ping('/advert-tries'); tries['%s'](); }, 200);
setTimeout(function () { ping('/advert-done'); parent.postMessage('done', '*'); }, 600);
</script></body></html>""" % (PING, EVIL_GAME, OTHER, EVIL_GAME, REDIR_OFF, scene)

REPEAT_ADVERT = """<!doctype html><html><body style="margin:0;background:#a03030">
<script>%s
setInterval(function () { ping('/advert-tries'); location.href = '%s'; }, 300);
</script></body></html>""" % (PING, EVIL_GAME)

# A frame that fills its page and sends the page to its own host's /<name>-home on a click.
def clicked_frame(name, colour):
    return """<!doctype html><html><body style="margin:0;background:%s;width:100vw;height:100vh">
<script>%s
document.onclick = function () { ping('/%s-click'); top.location.href = '%s/%s-home'; };
ping('/%s-shown');
</script></body></html>""" % (colour, PING, name, OTHER, name, name)


CHAT = clicked_frame("chat", "#3030a0")
CLICKED_ADVERT = clicked_frame("advert", "#a03030")

HOME = """<!doctype html><html><body style="margin:0;background:#ff0000">
<script>navigator.sendBeacon(location.pathname + '-shown');</script></body></html>"""


def landing():
    head = '<!doctype html><html><body style="margin:0;background:#203040"><script>' + PING
    if scene == "advert-link":
        return head + """
setTimeout(function () { ping('/advert-tries'); location.href = '%s/jump?to=' + encodeURIComponent('%s'); }, 200);
setTimeout(function () { ping('/advert-done'); location.href = '%s'; }, 600);
</script></body></html>""" % (OTHER, EVIL_GAME, GAME)
    if scene == "advert-click":
        return head + """</script><iframe src="%s/advert"
style="position:absolute;left:0;top:0;width:100%%;height:100%%;border:0"></iframe></body></html>""" % OTHER
    if scene.startswith("advert"):
        return head + """
onmessage = function (e) { if (e.data == 'done') { ping('/landing-enters'); location.href = '%s'; } };
</script><iframe src="%s/advert" style="width:300px;height:100px;border:0"></iframe></body></html>""" % (GAME, OTHER)
    if scene == "openredir":
        return head + """
var n = 0;
setTimeout(function () { location.href = '%s'; }, 200);
setInterval(function () { n++; ping('/tick?n=' + n); }, 300);
</script></body></html>""" % REDIR_OFF
    if scene == "repeat":
        return head + """
var n = 0;
function enter() { n++; ping('/tick?n=' + n); location.href = '%s'; }
setTimeout(enter, 300); setInterval(enter, 500);
</script><iframe src="%s/repeat-advert" style="width:300px;height:100px;border:0"></iframe></body></html>""" % (GAME, OTHER)
    if scene == "scheme":
        return head + """
var n = 0;
setInterval(function () { n++; ping('/tick?n=' + n); }, 300);
</script><a href="weixin://dl/business" onclick="navigator.sendBeacon('/scheme-click')"
style="position:absolute;left:0;top:0;width:100vw;height:100vh"></a></body></html>"""
    return head + "setTimeout(function () { location.href = '%s'; }, 200);</script></body></html>" % GAME


def game_page(query):
    chat = ('<iframe src="%s/chat" style="position:absolute;left:0;top:0;width:100%%;height:100%%;border:0">'
            '</iframe>' % OTHER) if scene == "chat" else ""
    return ("""<!doctype html><html><body style="margin:0;background:#3a7a3a">%s
<script>navigator.sendBeacon('/game-shown?%s');</script></body></html>""" % (chat, query))


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        host = self.headers.get("Host", "")
        log.write("%s %s %s\n" % (host, self.path, self.headers.get("Sec-Fetch-Dest", "-")))
        path, _, query = self.path.partition("?")
        status, body, location = 200, "", None
        if path in ("/jump", "/redir"):
            status, location = 302, urllib.parse.unquote(self.path.split("to=", 1)[1])
        elif path == "/url/weiduan.php":
            body = game_page(query) if "isclient=" in query else landing()
        elif path == "/advert":
            body = CLICKED_ADVERT if scene == "advert-click" else ADVERT
        elif path == "/repeat-advert":
            body = REPEAT_ADVERT
        elif path == "/chat":
            body = CHAT
        elif path in ("/chat-home", "/advert-home"):
            body = HOME
        else:
            status = 204
        data = body.encode()
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_POST = do_GET  # a beacon

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
