# A portal for the fullscreen checks. Its landing page and its game page are the same: a game's
# stage (a canvas over the whole page) with two buttons on it, one that asks for the stage to fill
# the screen as a game's fullscreen button does, one that asks the same through the engine's own
# function as a new frame's world has it; a click on the stage while it fills the screen asks to
# leave. "g" on the landing page goes on to the game start address. Both pages tell the portal
# what they have at their start, at every change of fullscreen and of their size, four times a
# second (a page out of sight hears of no change until it is shown again), and the answer to each
# request: which element fills the screen (its id, or none), the view's and the stage's size in
# CSS pixels.
#   python3 fullscreen_portal.py <port> <log file>
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from landing_portal import serve  # noqa: E402

port, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
GAME = "/url/weiduan.php?gn=qzlt&uid=7&token=t0k&sid=5&acc=player1&isclient=1"
PAGE = """<!doctype html><html><head><style>
html,body{margin:0;height:100%%;background:#203040;overflow:hidden}
#stage{display:block;width:100%%;height:100%%;background:#3a7a3a}
#stage:fullscreen{background:#7a3a3a}
button{position:absolute;top:10px;width:200px;height:120px;font-size:20px;border:0}
#fullscreen{left:10px}
#fromframe{left:220px}
</style></head><body>
<canvas id="stage"></canvas>
<button id="fullscreen">fullscreen</button>
<button id="fromframe">frame</button>
<script>
var page = '%(page)s', stage = document.getElementById('stage');
function tell(what, extra) {
  var e = document.fullscreenElement;
  new Image().src = '/' + what + '?page=' + page + '&fs=' + (e ? e.id || e.tagName : 'none') +
      '&view=' + innerWidth + 'x' + innerHeight + '&stage=' + stage.clientWidth + 'x' + stage.clientHeight +
      (extra ? '&' + extra : '');
}
function ask(request, via) {
  // A view that refuses fullscreen offers a page no way to ask for it.
  if (!request) { tell('asked', 'answer=refused&via=' + via); return; }
  request.call(stage).then(function () { tell('asked', 'answer=granted&via=' + via); },
                           function () { tell('asked', 'answer=refused&via=' + via); });
}
document.getElementById('fullscreen').onclick = function () { ask(stage.requestFullscreen, 'page'); };
// The same request through the engine's own function as a new frame's world has it.
document.getElementById('fromframe').onclick = function () {
  var frame = document.createElement('iframe');
  frame.style.display = 'none';
  document.body.appendChild(frame);
  ask(frame.contentWindow.Element.prototype.requestFullscreen, 'frame');
};
stage.onclick = function () {
  if (document.fullscreenElement) document.exitFullscreen().then(function () { tell('exited'); });
};
document.addEventListener('fullscreenchange', function () {
  tell('change');
  // The view may get its new size just after the change: told again once the next frame has been
  // laid out (which a page out of sight never is).
  requestAnimationFrame(function () { requestAnimationFrame(function () { tell('settled'); }); });
});
onresize = function () { tell('size'); };
document.addEventListener('keydown', function (e) {
  if (e.key == 'g' && page == 'landing') location.href = '%(game)s';
});
tell('load');
setInterval(function () { tell('beat'); }, 250);
</script></body></html>"""


def page_for(path):
    return PAGE % {"page": "game" if "isclient=" in path else "landing", "game": GAME}


serve(port, log, page_for)
