# A portal whose pages count the keys they receive, for the tests. The landing page and the game
# page each go on at once to a second page of their own (so that the view has a page to go back
# to), which counts keydown and keyup per key (KeyboardEvent.key) and tells the portal each of
# the first five events of a key as it comes, and twice a second a beat with the counts so far
# and its text field's value and its width in CSS pixels (which a zoom changes). The
# page prevents nothing of a key but "i" (which puts the focus into its text field) and, on the
# landing page, "g" (which asks for the game start address); every other key it leaves to the
# program. The log gets one line per request: its path and query.
#   python3 keys_portal.py <port> <log file>
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from landing_portal import serve  # noqa: E402

port, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
GAME = "/url/weiduan.php?gn=qzlt&uid=7&token=t0k&sid=5&acc=player1&isclient=1"
# The first page of each view: on to the counting page once it has loaded, as a new history entry.
# Each time it is shown (a load, or back from the engine's page cache) it tells the portal.
FIRST = """<!doctype html><html><body style="margin:0;background:#203040">
<script>
addEventListener('pageshow', function () {
  new Image().src = '/first?page=' + (location.search.indexOf('isclient=') < 0 ? 'landing' : 'game');
});
onload = function () { setTimeout(function () { location.href = location.href + '&p=keys'; }, 0); };
</script></body></html>"""
COUNTING = """<!doctype html><html><body style="margin:0;background:#3a7a3a">
<input id="field" style="position:absolute;left:10px;top:10px;width:200px">
<script>
var page = '%(page)s', counts = {}, order = [], beats = 0;
var field = document.getElementById('field');
new Image().src = '/load?page=' + page + '&h=' + history.length;
function tell(path) { new Image().src = '/' + path + '?page=' + page + '&' + Array.prototype.slice.call(arguments, 1).join('&'); }
function counted(kind, e) {
  var c = counts[e.key];
  if (!c) { c = counts[e.key] = {down: 0, up: 0}; order.push(e.key); }
  c[kind]++;
  if (c[kind] <= 5) tell('key', 't=' + kind, 'k=' + encodeURIComponent(e.key), 'n=' + c[kind]);
}
document.addEventListener('keydown', function (e) {
  counted('down', e);
  if (e.key == 'i' && document.activeElement != field) { e.preventDefault(); field.focus(); }
  if (e.key == 'g' && page == 'landing') { e.preventDefault(); location.href = '%(game)s'; }
}, true);
document.addEventListener('keyup', function (e) { counted('up', e); }, true);
setInterval(function () {
  var all = order.map(function (k) { return k + ':' + counts[k].down + '/' + counts[k].up; }).join(',');
  tell('beat', 'n=' + (++beats), 'keys=' + encodeURIComponent(all), 'v=' + encodeURIComponent(field.value),
       'w=' + innerWidth);
}, 500);
</script></body></html>"""




def page_for(path):
    if "&p=keys" not in path:
        return FIRST
    return COUNTING % {"page": "game" if "isclient=" in path else "landing", "game": GAME}


serve(port, log, page_for)
