# A portal whose landing page asks for the game again and again, for the tests: it goes to the
# game start address as soon as it has loaded and once more at every tick of a timer, each tick
# first told to the portal. The game page tells the size of its view when its first script runs.
# The log gets one line per request: its path and query.
#   python3 repeat_portal.py <port> <log file>
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from landing_portal import serve  # noqa: E402

port, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
GAME = "/url/weiduan.php?gn=qzlt&uid=7&token=t0k&sid=5&acc=player1&isclient=1"
LANDING = """<!doctype html><html><body style="margin:0;background:#203040">
<script>
new Image().src = '/view?page=landing&w=' + window.innerWidth + '&h=' + window.innerHeight;
var n = 0;
document.onmousedown = function () { new Image().src = "/click"; };
function enter() { n++; new Image().src = '/tick?n=' + n; location.href = '%s'; }
setTimeout(enter, 300);
setInterval(enter, 500);
</script></body></html>""" % GAME
GAME_PAGE = """<!doctype html><html><body style="margin:0;background:#3a7a3a">
<script>new Image().src = '/view?page=game&w=' + window.innerWidth + '&h=' + window.innerHeight;</script>
</body></html>"""


serve(port, log, lambda path: GAME_PAGE if "isclient=" in path else LANDING)
