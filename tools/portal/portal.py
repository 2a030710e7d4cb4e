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


HEAD_COMMON = """<meta charset="utf-8">
<meta http-equiv="X-UA-Compatible" content="IE=edge">
<meta name="viewport" content="width=device-width, initial-scale=1">"""

FONT_STACK = ('"Microsoft YaHei","PingFang SC","Noto Sans CJK SC","Source Han Sans SC",'
              '"WenQuanYi Micro Hei",sans-serif')

# --------------------------------------------------------------------------
# Landing page: exactly 660 x 440, the size of the client's login panel.
# --------------------------------------------------------------------------

LANDING_TEMPLATE = """<!DOCTYPE html>
<html lang="zh-CN">
<head>
{{HEAD}}
<title>Velmora - 登录</title>
<style>
html,body{margin:0;padding:0;width:660px;height:440px;overflow:hidden}
body{position:relative;background:#0b0d1c;background-image:linear-gradient(#0a0e29,#2b1a47 70%,#4b2447);
 color:#e9dcbc;font:13px/1.5 {{FONT}};cursor:default;
 -webkit-user-select:none;-moz-user-select:none;-ms-user-select:none;user-select:none}
#bg{position:absolute;left:0;top:0;width:660px;height:440px}
.brand{position:absolute;left:34px;top:44px;width:300px}
.brand h1{margin:0;font:bold 54px/1 Georgia,"Times New Roman",serif;letter-spacing:3px;color:#f6d98e;
 text-shadow:0 0 20px rgba(246,176,74,.55),0 3px 0 #6a4514}
.brand .sub{margin-top:10px;font-size:16px;letter-spacing:6px;color:#d9c7f2;text-shadow:0 0 8px #5b3aa0}
.brand ul{margin:18px 0 0;padding:0;list-style:none;font-size:12px;color:#bfb3d6}
.brand li{margin:3px 0}
.brand li b{color:#f0c66b;font-weight:normal}
.maker{position:absolute;left:36px;top:356px;font-size:12px;color:#8f86aa;letter-spacing:1px}
.card{position:absolute;left:362px;top:34px;width:270px;height:362px;box-sizing:border-box;padding:18px 18px;
 background:rgba(11,12,28,.88);border:1px solid #7a5d28;border-radius:6px;
 box-shadow:0 0 0 1px rgba(0,0,0,.6),0 10px 30px rgba(0,0,0,.6),inset 0 0 24px rgba(122,93,40,.18)}
.card h2{margin:0 0 14px;text-align:center;font-size:17px;font-weight:bold;letter-spacing:6px;color:#f0cf80}
.card h2:before,.card h2:after{content:"";display:inline-block;width:28px;height:1px;margin:0 8px;
 vertical-align:middle;background:#7a5d28}
.field{margin-bottom:12px}
.field label{display:block;margin-bottom:4px;color:#b9aacd;font-size:12px}
.field input{display:block;width:100%;height:34px;box-sizing:border-box;padding:0 10px;border:1px solid #4a3f66;
 border-radius:3px;background:#15162c;color:#f3ead5;font:14px {{FONT}};outline:none}
.field input:focus{border-color:#d4a449;box-shadow:0 0 6px rgba(212,164,73,.45)}
.row{overflow:hidden;font-size:12px;color:#9e92b6;margin:-2px 0 8px}
.row label{float:left;cursor:pointer}
.row input{vertical-align:-2px;margin:0 4px 0 0}
.row .link{float:right;color:#c9a45c;cursor:pointer}
.msg{height:18px;font-size:12px;color:#ff8a7a;text-align:center}
#serverMsg{margin-top:4px}
.btn{display:block;width:100%;height:38px;margin-top:4px;border:1px solid #f1cf7a;border-radius:3px;cursor:pointer;
 background:#c4902d;background-image:linear-gradient(#f0c45e,#b07a1f);color:#3a2306;
 font:bold 16px {{FONT}};letter-spacing:8px;text-shadow:0 1px 0 rgba(255,240,200,.5)}
.btn:hover{background-image:linear-gradient(#ffd676,#c48a26)}
.tip{margin-top:12px;text-align:center;font-size:11px;color:#7f769a}
#servers{display:none}
.who{overflow:hidden;font-size:12px;color:#b9aacd;margin:-4px 0 10px}
.who b{color:#f3ead5;font-weight:normal}
.who .link{float:right;color:#c9a45c;cursor:pointer}
.cap{margin:6px 0 5px;font-size:12px;color:#9e92b6}
.srv{display:block;float:left;width:112px;height:34px;margin:0 0 6px 0;padding:0 0 0 24px;position:relative;
 box-sizing:border-box;text-align:left;border:1px solid #3f3560;border-radius:3px;background:#17152e;
 color:#eadfc5;font:13px/32px {{FONT}};cursor:pointer;white-space:nowrap;overflow:hidden}
.grid .srv:nth-child(even){margin-left:8px}
.srv:hover{border-color:#d4a449;background:#221d3d}
.srv i{position:absolute;left:10px;top:12px;width:8px;height:8px;border-radius:4px;background:#4fd46b}
.srv.s-hot i{background:#ff6a3d}
.srv.s-new i{background:#43b8ff}
.srv.s-off i{background:#777}
.srv.s-off{color:#7d7890}
.srv.wide{float:none;width:100%;margin:0}
.srv em{position:absolute;right:10px;top:0;font-style:normal;font-size:12px;color:#f0c66b}
.legend{font-size:11px;color:#8a80a6;text-align:center;margin-top:2px}
.legend i{display:inline-block;width:7px;height:7px;border-radius:4px;margin:0 3px 0 8px;vertical-align:0}
.grid{overflow:hidden}
.foot{position:absolute;left:0;top:404px;width:660px;height:36px;text-align:center;font-size:11px;
 line-height:16px;color:#6f6890;background:rgba(5,6,14,.55)}
.foot span{display:block;padding-top:2px}
/* Opened in a full browser window (the official site links here), keep the
   panel whole and centred instead of pinned to the corner. */
@media (min-width:700px) and (min-height:480px){
 html{width:auto;height:auto;min-height:100%;background:#05060d}
 body{margin:40px auto;box-shadow:0 0 40px rgba(0,0,0,.8),0 0 0 1px #3b2f16}
}
</style>
</head>
<body>
<canvas id="bg" width="660" height="440"></canvas>
<div class="brand">
 <h1>Velmora</h1>
 <div class="sub">幻境纪元 · 星陨之门</div>
 <ul>
  <li>◆ 全新资料片<b>「星陨之门」</b>今日开启</li>
  <li>◆ <b>5区「苍穹之塔」</b>火爆新开，首充双倍</li>
  <li>◆ 跨服战场每周六 20:00 准时开战</li>
 </ul>
</div>
<div class="maker">{{PUBLISHER}} 出品</div>

<div class="card">
 <form id="login" action="#" method="get" autocomplete="off">
  <h2>账号登录</h2>
  <div class="field"><label for="account">账号</label>
   <input id="account" name="account" type="text" maxlength="20" placeholder="请输入账号"></div>
  <div class="field"><label for="password">密码</label>
   <input id="password" name="password" type="password" maxlength="32" placeholder="请输入密码"></div>
  <div class="row"><label><input id="remember" type="checkbox" checked>记住账号</label>
   <span class="link" id="forgot">忘记密码？</span></div>
  <div class="msg" id="loginMsg"></div>
  <button class="btn" id="loginBtn" type="submit">登录</button>
  <div class="tip">新账号输入后直接登录即可自动注册</div>
 </form>

 <div id="servers">
  <h2>选择服务器</h2>
  <div class="who">欢迎，<b id="who"></b><span class="link" id="switch">切换账号</span></div>
  <div class="cap">推荐服务器</div>
  {{RECOMMENDED}}
  <div class="cap">全部服务器</div>
  <div class="grid" id="serverList">
  {{SERVER_LIST}}
  </div>
  <div class="legend"><i style="background:#4fd46b"></i>流畅<i style="background:#ff6a3d"></i>火爆<i style="background:#43b8ff"></i>新服<i style="background:#777"></i>维护</div>
  <div class="msg" id="serverMsg"></div>
 </div>
</div>

<div class="foot"><span>抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。</span>
适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。</div>

<script>
new Image().src = '/url/view.php?page=landing&w=' + window.innerWidth + '&h=' + window.innerHeight;
(function () {
  // The landing page's own address (path and game key) that the game start
  // address extends; filled in by the portal from the request.
  var SELF = {{SELF}};
  var entering = false;

  function $(id) { return document.getElementById(id); }
  function on(el, name, fn) {
    if (el.addEventListener) { el.addEventListener(name, fn, false); }
    else { el.attachEvent('on' + name, fn); }
  }
  function stop(e) {
    e = e || window.event;
    if (e.preventDefault) { e.preventDefault(); } else { e.returnValue = false; }
    return false;
  }
  function trim(s) { return s.replace(/^\\s+|\\s+$/g, ''); }
  function setText(el, text) {
    while (el.firstChild) { el.removeChild(el.firstChild); }
    el.appendChild(document.createTextNode(text));
  }

  // 32-bit FNV-1a without Math.imul (IE11 lacks it): h * 16777619 is
  // (h << 24) + h * 403, exact in doubles before the final wrap.
  function fnv(str, seed) {
    var h = seed >>> 0;
    for (var i = 0; i < str.length; i++) {
      h ^= str.charCodeAt(i);
      h = ((h << 24) + h * 403) >>> 0;
    }
    return h;
  }
  function hex8(n) { return ('00000000' + n.toString(16)).slice(-8); }

  // The demo has no account server: the same account always gets the same
  // uid and token, so a returning player keeps his character.
  function identity(account) {
    return {
      uid: String(100000 + fnv(account, 2166136261) % 900000),
      token: hex8(fnv(account, 0x9e3779b9)) + hex8(fnv(account + '|velmora', 2166136261))
    };
  }

  function gameStartAddress(account, sid) {
    var id = identity(account);
    return location.protocol + '//' + location.host + SELF +
      (SELF.indexOf('?') < 0 ? '?' : '&') +
      'uid=' + id.uid +
      '&token=' + id.token +
      '&sid=' + encodeURIComponent(sid) +
      '&acc=' + encodeURIComponent(account) +
      '&isclient=1';
  }

  function remember(account) {
    try {
      if ($('remember').checked) { window.localStorage.setItem('velmora.account', account); }
      else { window.localStorage.removeItem('velmora.account'); }
    } catch (e) { /* storage may be off in the embedded browser */ }
  }
  function remembered() {
    try { return window.localStorage.getItem('velmora.account') || ''; } catch (e) { return ''; }
  }

  var account = '';

  function showServers() {
    setText($('who'), account);
    setText($('serverMsg'), '');
    $('login').style.display = 'none';
    $('servers').style.display = 'block';
  }
  function showLogin() {
    entering = false;
    $('servers').style.display = 'none';
    $('login').style.display = 'block';
    try { $('password').value = ''; $('account').focus(); } catch (e) {}
  }

  function login(e) {
    stop(e);
    var acc = trim($('account').value), pwd = $('password').value;
    if (!acc) { setText($('loginMsg'), '请输入账号'); $('account').focus(); return false; }
    if (!pwd) { setText($('loginMsg'), '请输入密码'); $('password').focus(); return false; }
    setText($('loginMsg'), '');
    account = acc;
    remember(acc);
    showServers();
    return false;
  }

  function enter(button) {
    if (entering) { return; }
    var sid = button.getAttribute('data-sid');
    if (button.getAttribute('data-state') === '维护') {
      setText($('serverMsg'), '该服务器正在维护，请选择其他服务器');
      return;
    }
    entering = true;
    setText($('serverMsg'), '正在进入 ' + button.getAttribute('data-name') + ' …');
    var url = gameStartAddress(account, sid);
    try { window.top.location.href = url; } catch (err) { location.href = url; }
  }

  function onServerClick(e) {
    e = e || window.event;
    var el = e.target || e.srcElement;
    while (el && el.nodeType === 1 && !el.getAttribute('data-sid')) { el = el.parentNode; }
    if (el && el.nodeType === 1) { enter(el); }
  }

  on($('login'), 'submit', login);
  on($('servers'), 'click', onServerClick);
  on($('switch'), 'click', showLogin);
  on($('forgot'), 'click', function () { setText($('loginMsg'), '请联系客服中心找回密码'); });

  var saved = remembered();
  if (saved) { $('account').value = saved; }
  try { (saved ? $('password') : $('account')).focus(); } catch (e) {}

  // Background: night sky, moon and a castle on the ridge; stars twinkle.
  var canvas = $('bg');
  if (!canvas.getContext) { return; }
  var g = canvas.getContext('2d'), W = 660, H = 440;
  var seed = 7;
  function rnd() { seed = (seed * 16807) % 2147483647; return seed / 2147483647; }
  var stars = [];
  for (var i = 0; i < 90; i++) {
    stars.push({ x: rnd() * W, y: rnd() * H * 0.62, r: 0.4 + rnd() * 1.2, p: rnd() * 6.28, s: 0.6 + rnd() * 1.8 });
  }
  var motes = [];
  for (i = 0; i < 26; i++) { motes.push({ x: rnd() * W, y: 250 + rnd() * 150, p: rnd() * 6.28, s: 0.2 + rnd() * 0.5 }); }

  function ridge(x, base, a, f, ph) {
    return base + Math.sin(x * f + ph) * a + Math.sin(x * f * 2.7 + ph * 1.3) * a * 0.45 + Math.sin(x * f * 6.1) * a * 0.12;
  }
  function layer(color, base, a, f, ph) {
    g.fillStyle = color;
    g.beginPath();
    g.moveTo(0, H);
    for (var x = 0; x <= W; x += 6) { g.lineTo(x, ridge(x, base, a, f, ph)); }
    g.lineTo(W, H);
    g.closePath();
    g.fill();
  }
  function castle(cx, by) {
    g.fillStyle = '#0d0a1c';
    g.fillRect(cx - 46, by - 44, 92, 44);
    g.fillRect(cx - 58, by - 70, 20, 70);
    g.fillRect(cx + 38, by - 70, 20, 70);
    g.fillRect(cx - 12, by - 96, 24, 60);
    var tops = [[cx - 48, by - 70, 10], [cx + 48, by - 70, 10], [cx, by - 96, 12]];
    for (var k = 0; k < tops.length; k++) {
      g.beginPath();
      g.moveTo(tops[k][0] - tops[k][2] - 2, tops[k][1]);
      g.lineTo(tops[k][0], tops[k][1] - tops[k][2] * 2.6);
      g.lineTo(tops[k][0] + tops[k][2] + 2, tops[k][1]);
      g.fill();
    }
  }
  function draw(t) {
    var sky = g.createLinearGradient(0, 0, 0, H);
    sky.addColorStop(0, '#070a22');
    sky.addColorStop(0.55, '#24174a');
    sky.addColorStop(0.85, '#53264e');
    sky.addColorStop(1, '#2a1330');
    g.fillStyle = sky;
    g.fillRect(0, 0, W, H);
    for (var k = 0; k < stars.length; k++) {
      var s = stars[k];
      g.globalAlpha = 0.35 + 0.65 * Math.abs(Math.sin(t * 0.001 * s.s + s.p));
      g.fillStyle = '#fff6e0';
      g.fillRect(s.x, s.y, s.r * 2, s.r * 2);
    }
    g.globalAlpha = 1;
    var glow = g.createRadialGradient(300, 236, 8, 300, 236, 90);
    glow.addColorStop(0, 'rgba(255,236,190,0.55)');
    glow.addColorStop(1, 'rgba(255,236,190,0)');
    g.fillStyle = glow;
    g.fillRect(200, 136, 200, 200);
    g.fillStyle = '#fbefd0';
    g.beginPath(); g.arc(300, 236, 26, 0, 6.2832); g.fill();
    g.fillStyle = 'rgba(200,180,150,0.35)';
    g.beginPath(); g.arc(292, 230, 6, 0, 6.2832); g.fill();
    g.beginPath(); g.arc(309, 245, 4, 0, 6.2832); g.fill();
    layer('#2a1d4d', 300, 26, 0.011, 1.2);
    layer('#1b1436', 330, 20, 0.017, 3.1);
    castle(196, ridge(196, 330, 20, 0.017, 3.1) + 4);
    g.fillStyle = '#ffcc66';
    var lit = [[184, -30], [208, -30], [196, -66], [150, -52], [242, -52]];
    for (k = 0; k < lit.length; k++) {
      g.globalAlpha = 0.6 + 0.4 * Math.sin(t * 0.003 + k * 1.7);
      g.fillRect(lit[k][0], ridge(196, 330, 20, 0.017, 3.1) + 4 + lit[k][1], 4, 6);
    }
    g.globalAlpha = 1;
    layer('#110d24', 372, 12, 0.023, 0.4);
    for (k = 0; k < motes.length; k++) {
      var m = motes[k];
      var mx = (m.x + t * 0.01 * m.s) % W, my = m.y + Math.sin(t * 0.0012 + m.p) * 10;
      g.globalAlpha = 0.3 + 0.5 * Math.abs(Math.sin(t * 0.002 + m.p));
      g.fillStyle = '#ffd27a';
      g.fillRect(mx, my, 2, 2);
    }
    g.globalAlpha = 1;
  }
  var raf = window.requestAnimationFrame || window.webkitRequestAnimationFrame ||
    function (cb) { return window.setTimeout(function () { cb(new Date().getTime()); }, 50); };
  var last = 0;
  function frame(t) {
    // About 20 frames a second is plenty for twinkling and keeps the launcher idle.
    if (!last || t - last > 48) { last = t; draw(t); }
    raf(frame);
  }
  draw(0);
  raf(frame);
})();
</script>
</body>
</html>
"""


def server_button(sid, name, state, wide=False):
    css = {"火爆": "s-hot", "新服": "s-new", "维护": "s-off"}.get(state, "s-ok")
    # Half-width tiles have no room for the state word; the dot and the legend say it.
    tag = "<em>%s</em>" % esc(state) if wide else ""
    if wide:
        css += " wide"
    return ('<button type="button" class="srv %s" data-sid="%s" data-name="%s" data-state="%s" title="%s">'
            '<i></i>%s%s</button>' % (css, esc(sid), esc(name), esc(state), esc(state), esc(name), tag))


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

GAME_TEMPLATE = """<!DOCTYPE html>
<html lang="zh-CN">
<head>
{{HEAD}}
<title>Velmora - {{SERVER}}</title>
<style>
html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#07091a}
body{color:#efe3c4;font:12px/1.4 {{FONT}};cursor:default;
 -webkit-user-select:none;-moz-user-select:none;-ms-user-select:none;user-select:none}
#scene{position:absolute;left:0;top:0;display:block}
.panel{position:absolute;background:rgba(8,8,20,.72);border:1px solid #6e5427;border-radius:5px;
 box-shadow:0 2px 10px rgba(0,0,0,.5)}
#player{left:12px;top:12px;width:236px;height:74px}
#avatar{position:absolute;left:8px;top:8px;width:56px;height:56px;border-radius:28px;border:2px solid #d9aa4b;
 box-sizing:border-box;background:#3b2a6b;background-image:radial-gradient(circle at 40% 35%,#7c62c9,#2a1b52);
 text-align:center;font:bold 24px/52px {{FONT}};color:#fff1cf;overflow:hidden}
#lv{position:absolute;left:6px;top:54px;padding:0 5px;border-radius:7px;background:#b3801f;color:#2c1a02;
 font:bold 10px/14px Arial,sans-serif}
#name{position:absolute;left:74px;top:6px;width:154px;font-size:13px;color:#fff0c8;white-space:nowrap;
 overflow:hidden;text-overflow:ellipsis}
.bar{position:absolute;left:74px;width:152px;height:10px;border-radius:2px;background:#1b1830;overflow:hidden}
.bar div{height:100%}
#hp{top:30px}#hp div{background:linear-gradient(#ff6b5e,#b81f1f)}
#mp{top:46px}#mp div{background:linear-gradient(#5fb6ff,#1f4fb8)}
.bar span{position:absolute;left:0;top:0;width:100%;text-align:center;font:9px/10px Arial,sans-serif;color:#fff}
#power{position:absolute;left:74px;top:58px;font-size:11px;color:#d6b46b}
#server{left:50%;top:12px;width:220px;margin-left:-110px;height:30px;text-align:center;line-height:30px;
 font-size:13px;color:#f7d98f}
#server b{font-weight:normal;color:#8fe28f;margin-left:8px;font-size:11px}
#wallet{right:12px;top:12px;height:28px;line-height:28px;padding:0 12px;white-space:nowrap}
#wallet span{margin-left:10px;color:#ffd36b}
#icons{position:absolute;right:12px;top:50px}
#icons div{float:left;width:44px;height:44px;margin-left:8px;border-radius:22px;border:1px solid #d4a449;
 background:radial-gradient(circle at 40% 35%,#8b3a2a,#3a0f0f);text-align:center;font-size:11px;
 line-height:44px;color:#ffe3a0;cursor:pointer;text-shadow:0 1px 2px #000}
#icons div:hover{border-color:#ffe6a8}
#quest{right:12px;top:108px;width:196px;padding:8px 10px}
#quest h3{margin:0 0 4px;font-size:12px;color:#f0c66b}
#quest p{margin:0;color:#d8d0e8}
#chat{left:12px;bottom:12px;width:300px;height:112px;padding:6px 8px;overflow:hidden;font-size:12px}
#chat p{margin:0 0 2px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.c-sys{color:#ffd36b}.c-world{color:#8fd0ff}.c-loot{color:#9cf29c}
#skills{position:absolute;left:50%;bottom:18px;width:292px;margin-left:-146px}
.skill{float:left;position:relative;width:50px;height:50px;margin:0 4px;border:1px solid #b58a3a;border-radius:5px;
 overflow:hidden;box-sizing:border-box;text-align:center;font:bold 18px/48px {{FONT}};color:#fff3d0;
 text-shadow:0 1px 3px #000}
.skill .cd{position:absolute;left:0;bottom:0;width:100%;height:0;background:rgba(0,0,0,.62)}
.skill em{position:absolute;right:3px;bottom:0;font:bold 10px/14px Arial,sans-serif;color:#ffe6a8}
#ver{position:absolute;right:12px;bottom:10px;font-size:11px;color:rgba(230,220,250,.45)}
#exp{position:absolute;left:0;bottom:0;width:100%;height:5px;background:#140f24}
#exp div{height:100%;width:0;background:linear-gradient(90deg,#9a6bff,#e3b7ff)}
</style>
</head>
<body>
<canvas id="scene"></canvas>

<div class="panel" id="player">
 <div id="avatar">{{INITIAL}}</div><div id="lv">Lv.<span id="level">32</span></div>
 <div id="name">{{ACCOUNT}}</div>
 <div class="bar" id="hp"><div style="width:100%"></div><span>生命</span></div>
 <div class="bar" id="mp"><div style="width:100%"></div><span>法力</span></div>
 <div id="power">战力 <span id="cp">48620</span></div>
</div>

<div class="panel" id="server">{{SERVER}}<b>● 流畅</b></div>
<div class="panel" id="wallet">元宝<span id="ingot">0</span>&nbsp;&nbsp;金币<span id="gold">12840</span></div>
<div id="icons"><div data-say="首充礼包请前往官网充值页领取">首充</div><div data-say="今日已签到，明日再来">签到</div><div data-say="商城将在正式服开放">商城</div></div>
<div class="panel" id="quest"><h3>[主线] 星落平原的异动</h3><p>击败星落史莱姆 <span id="kills">0</span>/10</p></div>
<div class="panel" id="chat"></div>
<div id="skills">
 <div class="skill" style="background:radial-gradient(#e0533a,#5a1208)">斩<div class="cd"></div><em>1</em></div>
 <div class="skill" style="background:radial-gradient(#4fa6ff,#0d2f6b)">冰<div class="cd"></div><em>2</em></div>
 <div class="skill" style="background:radial-gradient(#ffd25e,#6b4a08)">雷<div class="cd"></div><em>3</em></div>
 <div class="skill" style="background:radial-gradient(#8de07a,#1d5a14)">愈<div class="cd"></div><em>4</em></div>
</div>
<div id="ver">Velmora v1.0.3 · {{PUBLISHER}}</div>
<div id="exp"><div></div></div>

<script>
new Image().src = '/url/view.php?page=game&w=' + window.innerWidth + '&h=' + window.innerHeight;
(function () {
  function $(id) { return document.getElementById(id); }
  function setText(el, text) {
    while (el.firstChild) { el.removeChild(el.firstChild); }
    el.appendChild(document.createTextNode(String(text)));
  }
  function now() { return new Date().getTime(); }

  var chat = $('chat');
  function say(kind, text) {
    var p = document.createElement('p');
    p.className = 'c-' + kind;
    p.appendChild(document.createTextNode(text));
    chat.appendChild(p);
    while (chat.childNodes.length > 6) { chat.removeChild(chat.firstChild); }
  }
  say('sys', '[系统] 欢迎来到 Velmora，祝您游戏愉快！');
  say('world', '[世界] 苍穹之塔新服开启，快来组队冲级！');

  var icons = $('icons').getElementsByTagName('div');
  for (var n = 0; n < icons.length; n++) {
    icons[n].onclick = function () { say('sys', '[系统] ' + this.getAttribute('data-say')); };
  }

  var canvas = $('scene');
  if (!canvas.getContext) { say('sys', '[系统] 当前浏览器不支持画面显示'); return; }
  var g = canvas.getContext('2d');
  var W = 0, H = 0;
  function resize() {
    W = canvas.width = Math.max(320, document.documentElement.clientWidth || window.innerWidth || 960);
    H = canvas.height = Math.max(240, document.documentElement.clientHeight || window.innerHeight || 640);
  }
  resize();
  if (window.addEventListener) { window.addEventListener('resize', resize, false); }
  else { window.attachEvent('onresize', resize); }

  var stars = [], i;
  for (i = 0; i < 140; i++) {
    stars.push({ x: Math.random(), y: Math.random() * 0.55, r: 0.5 + Math.random() * 1.3, p: Math.random() * 6.28 });
  }
  var motes = [];
  for (i = 0; i < 40; i++) { motes.push({ x: Math.random(), y: 0.55 + Math.random() * 0.4, p: Math.random() * 6.28 }); }

  var state = {
    scroll: 0, mode: 'walk', swing: -1, nextSwing: 0, monsters: [], texts: [], sparks: [],
    gold: 12840, ingot: 0, kills: 0, exp: 0.35, level: 32, hp: 1, mp: 1, skillAt: 0, skillFx: -1,
    cds: [0, 0, 0, 0]
  };
  var NAMES = ['星落史莱姆', '暗影史莱姆', '熔岩史莱姆'];
  var COLORS = [['#6fe0ff', '#1d7fb0'], ['#b48cff', '#4b2a9a'], ['#ffae5a', '#b0401d']];

  function ridge(x, a, f, ph) {
    return Math.sin(x * f + ph) * a + Math.sin(x * f * 2.3 + ph * 1.7) * a * 0.5 + Math.sin(x * f * 5.9) * a * 0.15;
  }
  function hills(color, base, a, f, par, ph) {
    var off = state.scroll * par;
    g.fillStyle = color;
    g.beginPath();
    g.moveTo(0, H);
    for (var x = 0; x <= W + 8; x += 8) { g.lineTo(x, base + ridge(x + off, a, f, ph)); }
    g.lineTo(W, H);
    g.closePath();
    g.fill();
  }

  function drawSky(t) {
    var sky = g.createLinearGradient(0, 0, 0, H);
    sky.addColorStop(0, '#060a24');
    sky.addColorStop(0.5, '#221850');
    sky.addColorStop(0.78, '#5a2a58');
    sky.addColorStop(1, '#2b1432');
    g.fillStyle = sky;
    g.fillRect(0, 0, W, H);
    g.fillStyle = '#fff6e0';
    for (var k = 0; k < stars.length; k++) {
      var s = stars[k];
      g.globalAlpha = 0.3 + 0.7 * Math.abs(Math.sin(t * 0.0013 + s.p));
      g.fillRect(s.x * W, s.y * H, s.r * 2, s.r * 2);
    }
    g.globalAlpha = 1;
    var mx = W * 0.58, my = H * 0.18, mr = Math.min(W, H) * 0.06;
    var glow = g.createRadialGradient(mx, my, mr * 0.5, mx, my, mr * 4);
    glow.addColorStop(0, 'rgba(255,232,180,0.45)');
    glow.addColorStop(1, 'rgba(255,232,180,0)');
    g.fillStyle = glow;
    g.fillRect(mx - mr * 4, my - mr * 4, mr * 8, mr * 8);
    g.fillStyle = '#fbefd2';
    g.beginPath(); g.arc(mx, my, mr, 0, 6.2832); g.fill();
  }

  function drawCastle(base) {
    var span = W * 1.6, off = (state.scroll * 0.18) % span;
    var cx = W * 0.9 - off;
    if (cx < -160) { cx += span; }
    var by = base + ridge(cx + state.scroll * 0.18, 30, 0.006, 2) + 6;
    g.fillStyle = '#120d26';
    g.fillRect(cx - 60, by - 56, 120, 56);
    g.fillRect(cx - 76, by - 92, 26, 92);
    g.fillRect(cx + 50, by - 92, 26, 92);
    g.fillRect(cx - 16, by - 124, 32, 80);
    var tips = [[cx - 63, by - 92, 15], [cx + 63, by - 92, 15], [cx, by - 124, 18]];
    for (var k = 0; k < tips.length; k++) {
      g.beginPath();
      g.moveTo(tips[k][0] - tips[k][2], tips[k][1]);
      g.lineTo(tips[k][0], tips[k][1] - tips[k][2] * 2.4);
      g.lineTo(tips[k][0] + tips[k][2], tips[k][1]);
      g.fill();
    }
    g.fillStyle = '#ffc95e';
    g.fillRect(cx - 66, by - 70, 6, 9); g.fillRect(cx + 60, by - 70, 6, 9);
    g.fillRect(cx - 4, by - 100, 8, 12); g.fillRect(cx - 30, by - 36, 6, 9); g.fillRect(cx + 24, by - 36, 6, 9);
  }

  function drawGround(gy) {
    var grd = g.createLinearGradient(0, gy - 10, 0, H);
    grd.addColorStop(0, '#1f2d2a');
    grd.addColorStop(0.25, '#18211f');
    grd.addColorStop(1, '#0c100f');
    g.fillStyle = grd;
    g.fillRect(0, gy - 6, W, H - gy + 6);
    g.fillStyle = '#3a3326';
    g.fillRect(0, gy, W, 10);
    g.fillStyle = '#4c4331';
    var off = state.scroll % 90;
    for (var x = -off; x < W; x += 90) {
      g.fillRect(x, gy + 2, 34, 3);
      g.fillRect(x + 50, gy + 6, 18, 2);
    }
    g.fillStyle = '#2f4a2c';
    var goff = state.scroll % 47;
    for (x = -goff; x < W; x += 47) {
      g.beginPath();
      g.moveTo(x, gy - 4); g.lineTo(x + 3, gy - 12); g.lineTo(x + 6, gy - 4);
      g.moveTo(x + 7, gy - 4); g.lineTo(x + 11, gy - 10); g.lineTo(x + 14, gy - 4);
      g.fill();
    }
  }

  function drawHero(x, gy, t) {
    var walking = state.mode === 'walk';
    var step = walking ? Math.sin(t * 0.012) : 0;
    var bob = walking ? Math.abs(Math.sin(t * 0.012)) * 3 : Math.sin(t * 0.004) * 1.2;
    var y = gy - bob;
    g.fillStyle = 'rgba(0,0,0,0.4)';
    g.beginPath(); g.ellipse ? g.ellipse(x, gy + 2, 24, 6, 0, 0, 6.2832) : g.arc(x, gy + 2, 20, 0, 6.2832); g.fill();
    // cape
    g.fillStyle = '#8e1f2e';
    g.beginPath();
    g.moveTo(x - 6, y - 58);
    g.quadraticCurveTo(x - 26 - Math.sin(t * 0.006) * 6, y - 30, x - 22 - Math.sin(t * 0.008) * 8, y - 8);
    g.lineTo(x - 2, y - 14);
    g.closePath();
    g.fill();
    // legs
    g.fillStyle = '#2c2f45';
    g.fillRect(x - 9 + step * 5, y - 24, 7, 24);
    g.fillRect(x + 2 - step * 5, y - 24, 7, 24);
    g.fillStyle = '#5b3b1c';
    g.fillRect(x - 10 + step * 5, y - 4, 9, 4);
    g.fillRect(x + 1 - step * 5, y - 4, 9, 4);
    // body
    var armour = g.createLinearGradient(x - 12, 0, x + 12, 0);
    armour.addColorStop(0, '#2f4f8c');
    armour.addColorStop(0.5, '#6f93d6');
    armour.addColorStop(1, '#2a4478');
    g.fillStyle = armour;
    g.fillRect(x - 12, y - 58, 24, 36);
    g.fillStyle = '#d9aa4b';
    g.fillRect(x - 12, y - 30, 24, 4);
    // head and helmet
    g.fillStyle = '#f1c9a0';
    g.beginPath(); g.arc(x + 1, y - 68, 10, 0, 6.2832); g.fill();
    g.fillStyle = '#c7ccd8';
    g.beginPath(); g.arc(x + 1, y - 71, 11, Math.PI, 0); g.fill();
    g.fillStyle = '#e0533a';
    g.fillRect(x - 1, y - 90, 4, 10);
    // sword arm
    var ang = -0.5;
    if (state.swing >= 0) { ang = -2.2 + state.swing * 3.4; }
    g.save();
    g.translate(x + 10, y - 50);
    g.rotate(ang);
    g.fillStyle = '#6f93d6';
    g.fillRect(-3, -3, 16, 6);
    g.fillStyle = '#d9aa4b';
    g.fillRect(12, -7, 4, 14);
    var blade = g.createLinearGradient(16, 0, 62, 0);
    blade.addColorStop(0, '#e8eef8');
    blade.addColorStop(1, '#9fb4d8');
    g.fillStyle = blade;
    g.beginPath(); g.moveTo(16, -3); g.lineTo(58, -2); g.lineTo(64, 0); g.lineTo(58, 2); g.lineTo(16, 3); g.fill();
    g.restore();
    if (state.swing >= 0) {
      g.strokeStyle = 'rgba(200,230,255,' + (0.7 - state.swing * 0.6) + ')';
      g.lineWidth = 6;
      g.beginPath();
      g.arc(x + 10, y - 50, 60, -2.2, -2.2 + state.swing * 3.4);
      g.stroke();
    }
  }

  function drawMonster(m, gy, t) {
    var sq = Math.sin(t * 0.008 + m.p);
    var w = 30 + sq * 3, h = 28 - sq * 3;
    var c = COLORS[m.kind];
    g.fillStyle = 'rgba(0,0,0,0.35)';
    g.fillRect(m.x - 26, gy, 52, 4);
    var body = g.createRadialGradient(m.x - 8, gy - h - 4, 4, m.x, gy - h * 0.6, w);
    body.addColorStop(0, '#ffffff');
    body.addColorStop(0.25, c[0]);
    body.addColorStop(1, c[1]);
    g.fillStyle = body;
    g.globalAlpha = m.hit > 0 ? 0.55 : 1;
    g.beginPath();
    g.moveTo(m.x - w, gy);
    g.quadraticCurveTo(m.x - w, gy - h * 2, m.x, gy - h * 2);
    g.quadraticCurveTo(m.x + w, gy - h * 2, m.x + w, gy);
    g.closePath();
    g.fill();
    g.globalAlpha = 1;
    g.fillStyle = '#1a1030';
    g.fillRect(m.x - 12, gy - h - 8, 6, 8);
    g.fillRect(m.x - 1, gy - h - 8, 6, 8);
    g.fillStyle = '#ffe6a8';
    g.font = '12px ' + 'sans-serif';
    g.textAlign = 'center';
    g.fillText(NAMES[m.kind] + ' Lv.30', m.x, gy - h * 2 - 18);
    g.fillStyle = '#3a0d0d';
    g.fillRect(m.x - 26, gy - h * 2 - 12, 52, 5);
    g.fillStyle = '#e03a3a';
    g.fillRect(m.x - 26, gy - h * 2 - 12, 52 * Math.max(0, m.hp / m.max), 5);
  }

  function spawn(x) {
    state.monsters.push({ x: x || W + 60 + Math.random() * 180, hp: 600, max: 600, kind: Math.floor(Math.random() * 3),
      p: Math.random() * 6, hit: 0 });
  }

  function burst(x, y, color, count) {
    for (var k = 0; k < count; k++) {
      var a = Math.random() * 6.28, v = 60 + Math.random() * 160;
      state.sparks.push({ x: x, y: y, vx: Math.cos(a) * v, vy: Math.sin(a) * v - 80, life: 0.6 + Math.random() * 0.4,
        color: color });
    }
  }

  function float(x, y, text, color, big) {
    state.texts.push({ x: x, y: y, text: text, color: color, big: big, life: 1 });
  }

  var lastKillSay = 0;
  function hit(m, t, skill) {
    var crit = Math.random() < 0.22;
    var dmg = Math.round((skill ? 420 : 140) + Math.random() * 90) * (crit ? 2 : 1);
    m.hp -= dmg;
    m.hit = 0.12;
    float(m.x + (Math.random() * 20 - 10), H * 0.74 - 70, (crit ? '暴击 -' : '-') + dmg,
      crit ? '#ffd84a' : '#ffffff', crit || skill);
    burst(m.x - 10, H * 0.74 - 26, crit ? '#ffd84a' : '#bfe6ff', crit ? 12 : 6);
    if (m.hp <= 0) {
      burst(m.x, H * 0.74 - 20, COLORS[m.kind][0], 26);
      var coins = 15 + Math.floor(Math.random() * 30);
      state.gold += coins;
      state.kills += 1;
      state.exp += 0.07;
      if (state.exp >= 1) {
        state.exp -= 1;
        state.level += 1;
        float(W * 0.3, H * 0.74 - 130, '等级提升！', '#c9a0ff', true);
        say('sys', '[系统] 恭喜升到 ' + state.level + ' 级！');
      }
      if (Math.random() < 0.15) { state.ingot += 1; say('loot', '[拾取] 获得 元宝×1'); }
      if (t - lastKillSay > 2500) {
        say('loot', '[拾取] 击败' + NAMES[m.kind] + '，获得 金币×' + coins);
        lastKillSay = t;
      }
      if (state.kills % 10 === 0) { say('sys', '[系统] 主线任务「星落平原的异动」完成！'); }
      m.dead = true;
    }
  }

  var WORLD = ['[世界] 龙脊山脉的世界首领即将刷新！', '[世界] 收一把紫色品质长剑，私聊', '[世界] 公会「星辰」招人，活跃就行',
    '[世界] 跨服战场周六20:00开战，一起冲！'];
  var worldAt = 0, worldIx = 0;

  var last = now();
  state.skillAt = last;
  // Open on a fight rather than an empty road.
  spawn(W * 0.55);
  function step(t) {
    var dt = Math.min(0.05, (t - last) / 1000);
    last = t;
    var heroX = W * 0.32, gy = H * 0.74;
    if (state.monsters.length < 2) { spawn(); }
    var target = null;
    for (var k = 0; k < state.monsters.length; k++) {
      var m = state.monsters[k];
      if (!target || m.x < target.x) { target = m; }
    }
    if (target && target.x - heroX < 84) { state.mode = 'fight'; } else { state.mode = 'walk'; }
    if (state.mode === 'walk') {
      var v = 120 * dt;
      state.scroll += v;
      for (k = 0; k < state.monsters.length; k++) { state.monsters[k].x -= v; }
    } else if (state.swing < 0 && t >= state.nextSwing) {
      state.swing = 0;
      var useSkill = t - state.skillAt > 5200;
      if (useSkill) {
        state.skillAt = t;
        var s = Math.floor(Math.random() * 3);
        state.cds[s] = 1;
        state.skillFx = 0;
      }
      hit(target, t, useSkill);
      state.nextSwing = t + 520;
    }
    if (state.swing >= 0) { state.swing += dt * 3.2; if (state.swing >= 1) { state.swing = -1; } }
    if (state.skillFx >= 0) { state.skillFx += dt * 1.6; if (state.skillFx >= 1) { state.skillFx = -1; } }
    for (k = 0; k < 4; k++) { state.cds[k] = Math.max(0, state.cds[k] - dt / 4); }
    if (t - state.skillAt > 9000) { state.cds[3] = 1; state.skillAt = t - 2000; float(heroX, gy - 110, '+860', '#8df28d', true); }
    var alive = [];
    for (k = 0; k < state.monsters.length; k++) {
      var mm = state.monsters[k];
      mm.hit = Math.max(0, mm.hit - dt);
      if (!mm.dead) { alive.push(mm); }
    }
    state.monsters = alive;
    var sparks = [];
    for (k = 0; k < state.sparks.length; k++) {
      var sp = state.sparks[k];
      sp.life -= dt; sp.x += sp.vx * dt; sp.y += sp.vy * dt; sp.vy += 380 * dt;
      if (sp.life > 0) { sparks.push(sp); }
    }
    state.sparks = sparks;
    var texts = [];
    for (k = 0; k < state.texts.length; k++) {
      var tx = state.texts[k];
      tx.life -= dt * 0.9; tx.y -= 40 * dt;
      if (tx.life > 0) { texts.push(tx); }
    }
    state.texts = texts;
    state.mp = 0.55 + 0.45 * Math.abs(Math.cos(t * 0.0003));
    state.hp = 0.7 + 0.3 * Math.abs(Math.sin(t * 0.0002));
    if (t - worldAt > 7000) { worldAt = t; say('world', WORLD[worldIx++ % WORLD.length]); }
  }

  function render(t) {
    var gy = H * 0.74;
    drawSky(t);
    hills('#2b1e52', H * 0.5, 34, 0.004, 0.08, 1);
    drawCastle(H * 0.56);
    hills('#1b1538', H * 0.6, 26, 0.007, 0.25, 3);
    hills('#141a2c', H * 0.69, 14, 0.013, 0.5, 5);
    drawGround(gy);
    for (var k = 0; k < state.monsters.length; k++) { drawMonster(state.monsters[k], gy, t); }
    drawHero(W * 0.32, gy, t);
    if (state.skillFx >= 0) {
      var r = 40 + state.skillFx * 160;
      g.strokeStyle = 'rgba(255,220,120,' + (1 - state.skillFx) + ')';
      g.lineWidth = 5;
      g.beginPath(); g.arc(W * 0.32 + 70, gy - 30, r, 0, 6.2832); g.stroke();
    }
    for (k = 0; k < state.sparks.length; k++) {
      var sp = state.sparks[k];
      g.globalAlpha = Math.max(0, Math.min(1, sp.life * 1.5));
      g.fillStyle = sp.color;
      g.fillRect(sp.x, sp.y, 3, 3);
    }
    for (k = 0; k < motes.length; k++) {
      var m = motes[k];
      var mx = ((m.x * W - state.scroll * 0.6 + Math.sin(t * 0.001 + m.p) * 20) % W + W) % W;
      g.globalAlpha = 0.25 + 0.5 * Math.abs(Math.sin(t * 0.002 + m.p));
      g.fillStyle = '#ffd27a';
      g.fillRect(mx, m.y * H + Math.sin(t * 0.0015 + m.p) * 12, 2, 2);
    }
    g.globalAlpha = 1;
    g.textAlign = 'center';
    for (k = 0; k < state.texts.length; k++) {
      var tx = state.texts[k];
      g.globalAlpha = Math.max(0, Math.min(1, tx.life * 1.6));
      g.font = 'bold ' + (tx.big ? 26 : 18) + 'px Arial, sans-serif';
      g.lineWidth = 4;
      g.strokeStyle = '#2a0d05';
      g.strokeText(tx.text, tx.x, tx.y);
      g.fillStyle = tx.color;
      g.fillText(tx.text, tx.x, tx.y);
    }
    g.globalAlpha = 1;
    var vig = g.createRadialGradient(W / 2, H / 2, Math.min(W, H) * 0.35, W / 2, H / 2, Math.max(W, H) * 0.75);
    vig.addColorStop(0, 'rgba(0,0,0,0)');
    vig.addColorStop(1, 'rgba(0,0,0,0.55)');
    g.fillStyle = vig;
    g.fillRect(0, 0, W, H);
  }

  var hud = { gold: $('gold'), ingot: $('ingot'), kills: $('kills'), level: $('level'), cp: $('cp'),
    hp: $('hp').firstChild, mp: $('mp').firstChild, exp: $('exp').firstChild,
    cds: [] };
  var cdEls = $('skills').getElementsByTagName('div');
  for (i = 0; i < cdEls.length; i++) { if (cdEls[i].className === 'cd') { hud.cds.push(cdEls[i]); } }
  var shown = {};
  function show(key, el, value) {
    if (shown[key] !== value) { shown[key] = value; setText(el, value); }
  }
  function updateHud() {
    show('gold', hud.gold, state.gold);
    show('ingot', hud.ingot, state.ingot);
    show('kills', hud.kills, state.kills % 10);
    show('level', hud.level, state.level);
    show('cp', hud.cp, 48620 + (state.level - 32) * 1350 + state.kills * 12);
    hud.hp.style.width = Math.round(state.hp * 100) + '%';
    hud.mp.style.width = Math.round(state.mp * 100) + '%';
    hud.exp.style.width = Math.round(state.exp * 1000) / 10 + '%';
    for (var k = 0; k < hud.cds.length; k++) { hud.cds[k].style.height = Math.round(state.cds[k] * 100) + '%'; }
  }

  var raf = window.requestAnimationFrame || window.webkitRequestAnimationFrame || window.msRequestAnimationFrame ||
    function (cb) { return window.setTimeout(function () { cb(now()); }, 16); };
  var hudAt = 0;
  function frame() {
    // Time from the clock rather than the callback: the setTimeout path and
    // old engines pass different time bases.
    var t = now();
    step(t);
    render(t);
    if (t - hudAt > 100) { hudAt = t; updateHud(); }
    raf(frame);
  }
  raf(frame);
})();
</script>
</body>
</html>
"""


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

SITE_TEMPLATE = """<!DOCTYPE html>
<html lang="zh-CN">
<head>
{{HEAD}}
<title>{{TITLE}} - Velmora官方网站 - {{PUBLISHER}}</title>
<style>
*{box-sizing:border-box}
body{margin:0;background:#0c0d1b;color:#ddd3bd;font:14px/1.7 {{FONT}}}
a{color:#f0c66b;text-decoration:none}
a:hover{color:#ffe19a}
.top{background:#07070f;border-bottom:1px solid #3b2f16}
.wrap{width:960px;max-width:100%;margin:0 auto;padding:0 20px}
.top .wrap{height:62px;overflow:hidden}
.logo{float:left;margin-top:11px;font:bold 30px/40px Georgia,"Times New Roman",serif;color:#f6d98e;letter-spacing:2px;
 text-shadow:0 0 12px rgba(246,176,74,.45)}
.logo small{font:12px {{FONT}};color:#8f86aa;letter-spacing:0;margin-left:10px}
.nav{float:right;margin:0;padding:0;list-style:none}
.nav li{float:left}
.nav a{display:block;padding:0 18px;line-height:62px;color:#c8bda4}
.nav a.on,.nav a:hover{color:#f6d98e;background:#15121f;box-shadow:inset 0 -2px 0 #d4a449}
.main{padding:28px 0 40px}
h1,h2,h3{color:#f3d48a;font-weight:bold}
h2{margin:0 0 14px;font-size:20px;border-left:4px solid #d4a449;padding-left:10px;line-height:1.2}
.box{background:#14142a;border:1px solid #2e2747;border-radius:6px;padding:20px 24px;margin-bottom:22px}
.btn{display:inline-block;padding:0 28px;height:42px;line-height:42px;border:1px solid #f1cf7a;border-radius:4px;
 background:#c4902d;background-image:linear-gradient(#f0c45e,#b07a1f);color:#3a2306;font-weight:bold;
 font-size:16px;cursor:pointer;font-family:inherit}
.btn:hover{color:#3a2306;background-image:linear-gradient(#ffd676,#c48a26)}
.btn.alt{background:#241d3d;background-image:none;border-color:#6d5ba6;color:#e0d4ff}
.foot{border-top:1px solid #241f35;background:#07070f;color:#6f6890;font-size:12px;text-align:center;padding:18px 0 22px;line-height:1.9}
{{CSS}}
</style>
</head>
<body>
<div class="top"><div class="wrap">
 <div class="logo">Velmora<small>{{PUBLISHER}}</small></div>
 <ul class="nav">
  <li><a href="/url/guanwang.php?gn=qzlt"{{NAV_SITE}}>官网首页</a></li>
  <li><a href="/url/guanwang.php?gn=qzlt#news">新闻公告</a></li>
  <li><a href="/url/pay.php"{{NAV_PAY}}>账号充值</a></li>
  <li><a href="/url/service.php"{{NAV_SERVICE}}>客服中心</a></li>
 </ul>
</div></div>
<div class="main"><div class="wrap">
{{BODY}}
</div></div>
<div class="foot">
 抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。<br>
 © {{PUBLISHER}} 版权所有 · Velmora 演示门户（仅在本机运行，不处理真实账号与支付）
</div>
{{SCRIPT}}
</body>
</html>
"""


def site_page(title, body, active="", css="", script=""):
    nav = {key: (' class="on"' if key == active else "") for key in ("NAV_SITE", "NAV_PAY", "NAV_SERVICE")}
    return fill(SITE_TEMPLATE, HEAD=HEAD_COMMON, FONT=FONT_STACK, PUBLISHER=esc(PUBLISHER), TITLE=esc(title),
                BODY=body, CSS=css, SCRIPT=script, **nav)


OFFICIAL_CSS = """
.hero{position:relative;height:300px;border-radius:8px;overflow:hidden;margin-bottom:26px;border:1px solid #3b2f16;
 background:#1c1336;background-image:radial-gradient(circle at 78% 28%,rgba(255,232,180,.55),rgba(255,232,180,0) 16%),
 linear-gradient(#070a22,#2a1a52 60%,#5a2a58)}
.hero .ridge{position:absolute;left:0;right:0;bottom:0;height:110px;background:#140f2a;
 border-radius:60% 40% 0 0/100% 80% 0 0}
.hero .ridge2{position:absolute;left:-10%;width:70%;bottom:0;height:80px;background:#0e0a1e;border-radius:50% 50% 0 0/100% 100% 0 0}
.hero .text{position:absolute;left:44px;top:46px}
.hero h1{margin:0;font:bold 64px/1 Georgia,"Times New Roman",serif;color:#f6d98e;letter-spacing:3px;
 text-shadow:0 0 24px rgba(246,176,74,.55),0 3px 0 #6a4514}
.hero p{margin:12px 0 24px;font-size:18px;color:#e4d6ff;letter-spacing:4px}
.hero .btn{margin-right:12px}
.cols{overflow:hidden}
.news{float:left;width:58%}
.side{float:right;width:38%}
.news ul{margin:0;padding:0;list-style:none}
.news li{border-bottom:1px dashed #2e2747;padding:9px 0;overflow:hidden}
.news li span{float:right;color:#7d7598;font-size:13px}
.tag{display:inline-block;width:44px;margin-right:8px;text-align:center;font-size:12px;line-height:20px;border-radius:3px;
 background:#3b2a6b;color:#e0d4ff}
.tag.ev{background:#6b2a2a;color:#ffd9c9}.tag.up{background:#1f4b3a;color:#c9ffe4}
.feat{margin:0 0 12px;padding:12px 14px;border-radius:5px;background:#191732;border:1px solid #2e2747}
.feat b{display:block;color:#f0c66b}
"""

OFFICIAL_BODY = """
<div class="hero">
 <div class="ridge"></div><div class="ridge2"></div>
 <div class="text">
  <h1>Velmora</h1>
  <p>幻境纪元 · 全新资料片「星陨之门」今日上线</p>
  <a class="btn" href="/url/weiduan.php?gn=qzlt">进入游戏</a><a class="btn alt" href="/url/pay.php">账号充值</a>
 </div>
</div>
<div class="cols">
 <div class="news box" id="news">
  <h2>新闻公告</h2>
  <ul>
   <li><span>12-15</span><i class="tag">公告</i><a href="#news">5区「苍穹之塔」新服开启公告</a></li>
   <li><span>12-14</span><i class="tag ev">活动</i><a href="#news">双旦狂欢：登录即送限定坐骑「霜月独角兽」</a></li>
   <li><span>12-12</span><i class="tag up">更新</i><a href="#news">「星陨之门」版本更新说明</a></li>
   <li><span>12-10</span><i class="tag">公告</i><a href="#news">6区「风暴之眼」停服维护公告</a></li>
   <li><span>12-08</span><i class="tag ev">活动</i><a href="#news">跨服战场第三赛季开启，赛季奖励一览</a></li>
   <li><span>12-05</span><i class="tag">公告</i><a href="#news">关于打击外挂及违规行为的公告</a></li>
  </ul>
 </div>
 <div class="side">
  <div class="box">
   <h2>游戏特色</h2>
   <div class="feat"><b>三大职业 自由转职</b>剑士、秘法师、游侠，技能随心搭配。</div>
   <div class="feat"><b>跨服战场 万人同屏</b>每周六晚八点，全服公会争夺星陨王座。</div>
   <div class="feat"><b>微端登录 即点即玩</b>无需下载完整客户端，小巧流畅。</div>
  </div>
 </div>
</div>
"""


def official_page():
    return site_page("官网首页", OFFICIAL_BODY, active="NAV_SITE", css=OFFICIAL_CSS)


PAY_CSS = """
.who{overflow:hidden;margin-bottom:6px}
.who div{float:left;margin-right:40px}
.who b{color:#fff0c8;font-weight:normal;font-size:16px}
.hint{padding:10px 14px;border:1px dashed #7a5d28;border-radius:4px;background:#1b1628;color:#e9c98a}
.fields input{width:240px;height:36px;margin:0 16px 0 6px;padding:0 10px;border:1px solid #4a3f66;border-radius:3px;
 background:#15162c;color:#f3ead5;font-size:14px;font-family:inherit}
.tiles{overflow:hidden;margin:0 -8px}
.tile{float:left;width:25%;padding:0 8px 16px}
.tile div{position:relative;height:128px;padding-top:20px;text-align:center;border:1px solid #3f3560;border-radius:6px;
 background:#17152e;cursor:pointer}
.tile div:hover,.tile div.on{border-color:#f0c66b;background:#221d3d;box-shadow:0 0 12px rgba(240,198,107,.25)}
.tile b{display:block;font-size:24px;color:#ffd36b}
.tile span{display:block;color:#b9aacd}
.tile strong{display:block;margin-top:8px;font-size:18px;color:#fff}
.tile i{position:absolute;right:-1px;top:-1px;padding:0 8px;font-style:normal;font-size:12px;line-height:20px;
 border-radius:0 6px 0 6px;background:#c0392b;color:#fff}
.ways label{margin-right:26px;cursor:pointer}
.ways input{vertical-align:-2px;margin-right:6px}
.done{display:none;margin-top:14px;color:#9cf29c}
"""

PAY_PACKAGES = [
    ("60", "6", "首充双倍"), ("300", "30", ""), ("680", "68", ""), ("980", "98", "加赠10%"),
    ("1980", "198", "加赠12%"), ("3280", "328", "加赠15%"), ("6480", "648", "超值"), ("12960", "1296", "至尊"),
]

PAY_SCRIPT = """<script>
(function () {
  var tiles = document.getElementById('tiles').getElementsByTagName('div');
  function pick() {
    for (var i = 0; i < tiles.length; i++) { tiles[i].className = ''; }
    this.className = 'on';
  }
  for (var i = 0; i < tiles.length; i++) { tiles[i].onclick = pick; }
  document.getElementById('payBtn').onclick = function () {
    document.getElementById('done').style.display = 'block';
    return false;
  };
})();
</script>"""


def pay_page(params):
    server = params.get("server", "")
    account = params.get("account", "")
    if server or account:
        name = server_name(server)
        server_text = (name + "（" + server + "）") if name else server
        who = ('<div class="who"><div>充值账号：<b>%s</b></div><div>充值服务器：<b>%s</b></div></div>'
               % (esc(account) if account else "未提供", esc(server_text) if server else "未提供"))
        if not (server and account):
            who += '<p class="hint">区服或账号信息不完整，请在游戏内点击「充值」重新打开本页。</p>'
    else:
        who = ('<p class="hint">未获取到区服与账号信息。请在游戏内点击「充值」按钮打开本页，'
               '或在下方填写充值信息。</p>'
               '<div class="fields"><label>账号<input type="text" maxlength="20" placeholder="请输入游戏账号"></label>'
               '<label>服务器<input type="text" maxlength="10" placeholder="如：5"></label></div>')
    tiles = "".join(
        '<div class="tile"><div%s>%s<b>%s</b><span>元宝</span><strong>¥%s</strong></div></div>'
        % (' class="on"' if ix == 0 else "", '<i>%s</i>' % esc(tag) if tag else "", esc(ingots), esc(price))
        for ix, (ingots, price, tag) in enumerate(PAY_PACKAGES))
    body = ("""
<div class="box"><h2>充值信息</h2>%s</div>
<div class="box"><h2>选择充值套餐</h2><div class="tiles" id="tiles">%s</div></div>
<div class="box"><h2>支付方式</h2>
 <p class="ways"><label><input type="radio" name="way" checked>支付宝</label><label><input type="radio" name="way">微信支付</label>
 <label><input type="radio" name="way">网银支付</label></p>
 <a class="btn" id="payBtn" href="#">立即充值</a>
 <p class="done" id="done">演示门户未接入支付渠道，本次操作不会产生任何扣费。</p>
</div>""" % (who, tiles))
    return site_page("账号充值", body, active="NAV_PAY", css=PAY_CSS, script=PAY_SCRIPT)


SERVICE_CSS = """
.faq h3{margin:16px 0 4px;font-size:16px}
.faq h3:before{content:"问";display:inline-block;width:22px;height:22px;margin-right:8px;border-radius:11px;
 background:#d4a449;color:#2c1a02;text-align:center;font-size:12px;line-height:22px;vertical-align:1px}
.faq p{margin:0 0 0 30px;color:#c3b9d8}
.cols{overflow:hidden}
.cols .faq{float:left;width:62%}
.cols .side{float:right;width:34%}
.side dl{margin:0}
.side dt{color:#9e92b6}
.side dd{margin:0 0 10px;color:#fff0c8;font-size:16px}
.ticket select,.ticket textarea{width:100%;margin:4px 0 10px;padding:6px 8px;border:1px solid #4a3f66;border-radius:3px;
 background:#15162c;color:#f3ead5;font-size:14px;font-family:inherit}
.ticket textarea{height:90px;resize:none}
.sent{display:none;color:#9cf29c}
"""

SERVICE_BODY = """
<div class="cols">
 <div class="faq box">
  <h2>常见问题</h2>
  <h3>忘记密码怎么办？</h3>
  <p>请准备好注册账号与最近一次充值记录，通过右侧「提交工单」联系客服，核实身份后为您重置密码。</p>
  <h3>充值后元宝没有到账？</h3>
  <p>充值一般即时到账，高峰期可能延迟 5 分钟。请先在游戏内重新登录；仍未到账时请提交工单并附上订单号。</p>
  <h3>如何切换服务器？</h3>
  <p>在登录界面选择服务器即可，不同服务器的角色相互独立。登录后可在选服列表中点击「切换账号」返回。</p>
  <h3>游戏画面卡顿怎么办？</h3>
  <p>请关闭占用网络的下载程序，使用游戏窗口工具栏的「清除缓存」后重新登录。</p>
  <h3>账号被盗怎么办？</h3>
  <p>请立即修改密码并提交工单，客服将协助冻结账号并追查异常登录记录。</p>
 </div>
 <div class="side">
  <div class="box">
   <h2>联系我们</h2>
   <dl><dt>在线客服时间</dt><dd>每天 9:00 – 24:00</dd><dt>充值问题</dt><dd>提交工单，24 小时内回复</dd></dl>
  </div>
  <div class="box ticket">
   <h2>提交工单</h2>
   <form id="ticket" action="#">
    <select><option>账号问题</option><option>充值问题</option><option>游戏问题</option><option>建议反馈</option></select>
    <textarea placeholder="请描述您遇到的问题"></textarea>
    <button class="btn" type="submit">提交</button>
   </form>
   <p class="sent" id="sent">工单已记录，客服会尽快与您联系。</p>
  </div>
 </div>
</div>
"""

SERVICE_SCRIPT = """<script>
document.getElementById('ticket').onsubmit = function () {
  document.getElementById('sent').style.display = 'block';
  return false;
};
</script>"""


def service_page():
    return site_page("客服中心", SERVICE_BODY, active="NAV_SERVICE", css=SERVICE_CSS, script=SERVICE_SCRIPT)


NOT_FOUND_BODY = """
<div class="box" style="text-align:center;padding:60px 20px">
 <h1 style="margin:0;font:bold 72px/1 Georgia,serif;color:#f6d98e">404</h1>
 <p style="font-size:18px;margin:14px 0 24px">你要找的页面已迷失在星陨之门的另一侧……</p>
 <a class="btn" href="/url/guanwang.php?gn=qzlt">返回官网首页</a>
</div>
"""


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
