#!/usr/bin/env python3
"""Tests of the demo portal.  Run from anywhere:  python3 tools/portal/test_portal.py

The browser flow test drives the real landing page in headless Chromium when a
Chromium binary is on PATH and is skipped otherwise (the run then ends with 77,
"skipped"); everything else needs only the standard library.
"""

import html.parser
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
PORTAL = os.path.join(HERE, "portal.py")
sys.path.insert(0, HERE)

import portal  # noqa: E402

READY = re.compile(r"^portal listening on http://127\.0\.0\.1:(\d+)$")
LANDING = "/url/weiduan.php?gn=qzlt"


class PortalProcess:
    """The portal as the client's run command starts it: a child process."""

    def __init__(self, *extra):
        self.proc = subprocess.Popen([sys.executable, PORTAL, *extra], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.line = self._first_line()
        match = READY.match(self.line)
        if not match:
            self.stop()
            raise AssertionError("unexpected ready line %r" % self.line)
        self.port = int(match.group(1))

    def _first_line(self):
        got = []
        reader = threading.Thread(target=lambda: got.append(self.proc.stdout.readline()), daemon=True)
        reader.start()
        reader.join(10)
        if not got:
            self.stop()
            raise AssertionError("portal printed no ready line within 10 s")
        return got[0].rstrip("\n")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()


def fetch(port, target, method="GET"):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        conn.request(method, target)
        resp = conn.getresponse()
        body = resp.read().decode("utf-8")
        return resp.status, {k.lower(): v for k, v in resp.getheaders()}, body
    finally:
        conn.close()


def game_target(**params):
    return "/url/weiduan.php?" + urllib.parse.urlencode(params)


class FormParser(html.parser.HTMLParser):
    """Collects the inputs, the server buttons and the submit button of a page."""

    def __init__(self):
        super().__init__()
        self.inputs = {}
        self.servers = []
        self.forms = []
        self.submit_texts = []
        self._in_submit = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "form":
            self.forms.append(a)
        elif tag == "input" and "name" in a:
            self.inputs[a["name"]] = a.get("type", "text")
        elif tag == "button" and "data-sid" in a:
            self.servers.append((a["data-sid"], a.get("data-name"), a.get("data-state")))
        elif tag == "button" and a.get("type") == "submit":
            self._in_submit = True
            self.submit_texts.append("")

    def handle_endtag(self, tag):
        if tag == "button":
            self._in_submit = False

    def handle_data(self, data):
        if self._in_submit:
            self.submit_texts[-1] += data.strip()


def self_address(body):
    """The landing page's own address, as its script will extend it."""
    match = re.search(r"var SELF = (\"(?:[^\"\\\\]|\\\\.)*\");", body)
    if not match:
        raise AssertionError("landing page script lacks its own address")
    return json.loads(match.group(1))


class PageAssertions(unittest.TestCase):
    """assertIn/assertNotIn that name the text, not a whole page, on failure."""

    def assertIn(self, member, container, msg=None):
        if isinstance(container, str) and len(container) > 300:
            if member not in container:
                self.fail(msg or "%r not found in the page" % (member,))
        else:
            super().assertIn(member, container, msg)

    def assertNotIn(self, member, container, msg=None):
        if isinstance(container, str) and len(container) > 300:
            if member in container:
                at = container.index(member)
                self.fail(msg or "%r unexpectedly found: ...%s..." % (member, container[max(0, at - 80):at + 80]))
        else:
            super().assertNotIn(member, container, msg)


class PagesTest(PageAssertions):
    """Routing, headers and page content of a running portal."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log_path = os.path.join(cls.tmp.name, "requests.log")
        cls.portal = PortalProcess("--port", "0", "--log", cls.log_path)

    @classmethod
    def tearDownClass(cls):
        cls.portal.stop()
        cls.tmp.cleanup()

    def get(self, target, method="GET"):
        return fetch(self.portal.port, target, method)

    # Each page with a marker that only it carries, so a routing mix-up shows.
    PAGES = [
        ("landing", LANDING, 200, 'id="login"'),
        ("game", game_target(gn="qzlt", uid="100001", token="ab12", sid="1", acc="bob", isclient="1"), 200,
         'id="scene"'),
        ("pay", "/url/pay.php", 200, "选择充值套餐"),
        ("pay with values", "/url/pay.php?server=1&account=bob", 200, "选择充值套餐"),
        ("service", "/url/service.php", 200, "常见问题"),
        ("official site", "/url/guanwang.php?gn=qzlt", 200, 'id="news"'),
        ("unknown", "/url/nothing.php", 404, "迷失在星陨之门"),
    ]

    def test_each_path_serves_its_page_with_the_common_headers(self):
        markers = {marker for _n, _t, _s, marker in self.PAGES}
        for name, target, status, marker in self.PAGES:
            with self.subTest(page=name):
                got_status, headers, body = self.get(target)
                self.assertEqual(got_status, status)
                self.assertEqual(headers.get("x-ua-compatible"), "IE=edge")
                self.assertEqual(headers.get("content-type"), "text/html; charset=utf-8")
                self.assertEqual(headers.get("cache-control"), "no-store")
                self.assertEqual(int(headers.get("content-length")), len(body.encode("utf-8")))
                self.assertIn(marker, body)
                for other in markers - {marker}:
                    self.assertNotIn(other, body)
                self.assertIn("Zentrova网络", body)
                self.assertIn('<meta http-equiv="X-UA-Compatible" content="IE=edge">', body)

    def test_pages_need_nothing_from_the_network(self):
        for name, target, _status, _marker in self.PAGES:
            with self.subTest(page=name):
                body = self.get(target)[2]
                self.assertIsNone(re.search(r"""(src|href)\s*=\s*["']?(https?:)?//""", body), body[:200])
                self.assertNotIn("url(http", body)

    def test_unknown_paths_get_404_with_the_common_headers(self):
        for target in ["/", "/url/", "/url/weiduan.php/x", "/url/WEIDUAN.php?gn=qzlt", "/url/pay.php.bak",
                       "/favicon.ico", "/url/guanwang.php/", "/url/service.php/../pay.php"]:
            with self.subTest(target=target):
                status, headers, body = self.get(target)
                self.assertEqual(status, 404)
                self.assertEqual(headers.get("x-ua-compatible"), "IE=edge")
                self.assertEqual(headers.get("content-type"), "text/html; charset=utf-8")
                self.assertEqual(headers.get("cache-control"), "no-store")
                self.assertIn("404", body)

    def test_head_and_other_methods(self):
        cases = [
            ("HEAD", LANDING, 200),
            ("HEAD", "/nothing", 404),
            ("POST", LANDING, 405),
            ("PUT", "/url/pay.php", 405),
        ]
        for method, target, status in cases:
            with self.subTest(method=method, target=target):
                got, headers, body = self.get(target, method)
                self.assertEqual(got, status)
                self.assertEqual(headers.get("x-ua-compatible"), "IE=edge")
                self.assertEqual(headers.get("cache-control"), "no-store")
                if method == "HEAD":
                    self.assertEqual(body, "")
                    self.assertGreater(int(headers["content-length"]), 0)
                else:
                    self.assertEqual(headers.get("allow"), "GET, HEAD")

    def test_landing_page_has_login_form_and_server_list(self):
        body = self.get(LANDING)[2]
        page = FormParser()
        page.feed(body)
        self.assertEqual(page.inputs.get("account"), "text")
        self.assertEqual(page.inputs.get("password"), "password")
        self.assertEqual(page.submit_texts, ["登录"])
        self.assertEqual([f.get("id") for f in page.forms], ["login"])
        for text in ["账号", "密码", "选择服务器"]:
            self.assertIn(text, body)
        listed = {sid: (name, state) for sid, name, state in page.servers}
        self.assertEqual(listed["1"], ("1区 晨曦之地", "流畅"))
        self.assertEqual(sorted(listed), [sid for sid, _n, _s in portal.SERVERS])
        for sid, name, _state in portal.SERVERS:
            self.assertTrue(name.startswith(sid + "区 "), name)

    def test_landing_page_fits_its_panel(self):
        body = self.get(LANDING)[2]
        css = re.search(r"html,body\{([^}]*)\}", body).group(1)
        for rule in ["width:660px", "height:440px", "overflow:hidden", "margin:0"]:
            self.assertIn(rule, css)

    def test_landing_script_builds_game_start_address(self):
        body = self.get(LANDING)[2]
        fn = re.search(r"function gameStartAddress\(account, sid\) \{(.*?)\n  \}", body, re.S)
        self.assertIsNotNone(fn, "no gameStartAddress function")
        code = fn.group(1)
        pieces = ["SELF", "'uid=' + id.uid", "'&token=' + id.token", "'&sid=' + encodeURIComponent(sid)",
                  "'&acc=' + encodeURIComponent(account)", "'&isclient=1'"]
        positions = [code.find(p) for p in pieces]
        self.assertNotIn(-1, positions, code)
        self.assertEqual(positions, sorted(positions), "parameters out of order")
        self.assertRegex(body, r"window\.top\.location\.href = url")

    def test_landing_own_address_is_taken_from_the_request_and_escaped(self):
        cases = [
            ("gn=qzlt", "/url/weiduan.php?gn=qzlt"),
            ("", "/url/weiduan.php"),
            ("gn=a%26b", "/url/weiduan.php?gn=a%26b"),
            ("gn=qzlt&uid=5", "/url/weiduan.php?gn=qzlt"),
            ("gn=%3C%2Fscript%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E",
             "/url/weiduan.php?gn=%3C%2Fscript%3E%3Cscript%3Ealert%281%29%3C%2Fscript%3E"),
        ]
        for query, own in cases:
            with self.subTest(query=query):
                body = self.get("/url/weiduan.php" + ("?" + query if query else ""))[2]
                self.assertEqual(self_address(body), own)
                self.assertNotIn("<script>alert", body)
                self.assertEqual(body.count("</script>"), body.count("<script>"))

    def test_game_page_needs_uid_token_and_sid(self):
        full = dict(gn="qzlt", uid="7", token="ab", sid="2", acc="bob", isclient="1")
        cases = [("all five", full, True), ("without isclient", {k: v for k, v in full.items() if k != "isclient"}, True)]
        for key in ("uid", "token", "sid"):
            cases.append(("without " + key, {k: v for k, v in full.items() if k != key}, False))
        cases.append(("keys only in a value", dict(gn="uid token sid isclient"), False))
        for name, params, is_game in cases:
            with self.subTest(case=name):
                body = self.get(game_target(**params))[2]
                self.assertEqual('id="scene"' in body, is_game)
                self.assertEqual('id="login"' in body, not is_game)

    def test_game_page_shows_server_and_account_escaped(self):
        cases = [
            # (sid, acc, server text shown, account text shown)
            ("1", "bob", "1区 晨曦之地", "bob"),
            ("<script>alert('s')</script>", "<script>alert(\"a\")</script>",
             "S&lt;script&gt;alert(&#x27;s&#x27;)&lt;/script&gt;区",
             "&lt;script&gt;alert(&quot;a&quot;)&lt;/script&gt;"),
            ("3", '"><img src=x onerror=alert(1)>', "3区 龙脊山脉", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"),
            ("99", "a&b", "S99区", "a&amp;b"),
            ("5", "测试账号", "5区 苍穹之塔", "测试账号"),
            ("5", "", "5区 苍穹之塔", "游客"),
        ]
        for sid, acc, server_html, account_html in cases:
            with self.subTest(sid=sid, acc=acc):
                body = self.get(game_target(gn="qzlt", uid="1", token="2", sid=sid, acc=acc, isclient="1"))[2]
                self.assertIn('<div id="name">%s</div>' % account_html, body)
                self.assertIn('<div class="panel" id="server">%s<b>' % server_html, body)
                self.assertNotIn("<script>alert", body)
                self.assertNotIn("<img", body)

    def test_pay_page_shows_server_and_account_escaped(self):
        hint = "未获取到区服与账号信息"
        partial = "区服或账号信息不完整"
        cases = [
            # (query, texts that must appear, texts that must not)
            ("server=12&account=bob", ["<b>bob</b>", "<b>12</b>"], [hint, partial]),
            ("server=1&account=bob", ["<b>1区 晨曦之地（1）</b>"], [hint, partial]),
            ("account=bob", ["<b>bob</b>", partial], [hint]),
            ("server=7", ["<b>7</b>", partial], [hint]),
            ("", [hint], [partial, "充值账号："]),
            ("server=%3Cscript%3Ex%3C%2Fscript%3E&account=%22%3E%3Cb%20onmouseover%3Dalert(1)%3E",
             ["<b>&lt;script&gt;x&lt;/script&gt;</b>", "<b>&quot;&gt;&lt;b onmouseover=alert(1)&gt;</b>"],
             ["<script>x", "<b onmouseover"]),
            ("server=2&account=%E6%B5%8B%E8%AF%95", ["<b>测试</b>", "<b>2区 星落平原（2）</b>"], [hint]),
        ]
        for query, present, absent in cases:
            with self.subTest(query=query):
                status, _headers, body = self.get("/url/pay.php" + ("?" + query if query else ""))
                self.assertEqual(status, 200)
                for text in present:
                    self.assertIn(text, body)
                for text in absent:
                    self.assertNotIn(text, body)

    def test_log_records_each_request_as_sent(self):
        mark = "mark%d" % time.monotonic_ns()
        sent = [
            ("GET", "/url/weiduan.php?gn=qzlt&m=" + mark),
            ("HEAD", "/url/pay.php?server=1&account=" + mark),
            ("GET", "/nothing/" + mark),
            ("POST", "/url/service.php?" + mark),
            ("GET", "/url/guanwang.php?gn=qzlt&acc=%E6%B5%8B" + mark),
        ]
        for method, target in sent:
            self.get(target, method)
        with open(self.log_path, "rb") as f:
            lines = f.read().decode("utf-8").splitlines()
        ours = [line for line in lines if mark in line]
        self.assertEqual(ours, ["%s %s" % pair for pair in sent])


class ProcessTest(unittest.TestCase):
    """Start-up line, address in use and SIGTERM."""

    def test_ready_line_names_the_loopback_address_and_port(self):
        running = PortalProcess("--port", "0")
        try:
            self.assertRegex(running.line, r"^portal listening on http://127\.0\.0\.1:\d+$")
            self.assertEqual(fetch(running.port, LANDING)[0], 200)
        finally:
            running.stop()

    def test_sigterm_stops_the_server_cleanly(self):
        running = PortalProcess("--port", "0")
        try:
            self.assertEqual(fetch(running.port, LANDING)[0], 200)
            running.proc.send_signal(signal.SIGTERM)
            self.assertEqual(running.proc.wait(10), 0)
            self.assertEqual(running.proc.stderr.read(), "")
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.1", running.port), timeout=2).close()
        finally:
            running.stop()

    def test_busy_port_is_reported_and_ends_with_failure(self):
        running = PortalProcess("--port", "0")
        try:
            second = subprocess.run([sys.executable, PORTAL, "--port", str(running.port)],
                                    capture_output=True, text=True, timeout=10)
            self.assertNotEqual(second.returncode, 0)
            self.assertIn("cannot listen on 127.0.0.1:%d" % running.port, second.stderr)
            self.assertEqual(second.stdout, "")
        finally:
            running.stop()


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def fnv(text, seed):
    """Reference 32-bit FNV-1a over UTF-16 code units, as the landing page hashes."""
    h = seed
    data = text.encode("utf-16-le")
    for i in range(0, len(data), 2):
        h ^= data[i] | (data[i + 1] << 8)
        h = (h * 16777619) & 0xFFFFFFFF
    return h


def expected_identity(account):
    uid = 100000 + fnv(account, 2166136261) % 900000
    token = "%08x%08x" % (fnv(account, 0x9E3779B9), fnv(account + "|velmora", 2166136261))
    return str(uid), token


# A page on the portal's own origin that drives the landing page in a frame.
# The landing page navigates window.top, so a successful choice replaces this
# page with the game page.
HARNESS = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<iframe id="f" src="/url/weiduan.php?gn=qzlt" style="width:660px;height:440px;border:0"></iframe>
<pre id="out"></pre>
<script>
var plan = PLAN;
var f = document.getElementById('f');
f.onload = function () {
  var w = f.contentWindow, d = w.document, out = {};
  function text(id) { return d.getElementById(id).textContent; }
  function shown(id) { return w.getComputedStyle(d.getElementById(id)).display !== 'none'; }
  d.getElementById('account').value = plan.account;
  d.getElementById('password').value = '';
  d.getElementById('loginBtn').click();
  out.noPassword = { msg: text('loginMsg'), servers: shown('servers') };
  d.getElementById('password').value = 'secret';
  d.getElementById('loginBtn').click();
  out.loggedIn = { who: text('who'), servers: shown('servers'), login: shown('login') };
  d.querySelector('#serverList [data-sid="' + plan.sid + '"]').click();
  setTimeout(function () {
    out.after = { msg: text('serverMsg'), frame: w.location.href };
    document.getElementById('out').textContent = 'RESULT' + JSON.stringify(out) + 'END';
  }, 400);
};
</script></body></html>"""


class HarnessHandler(portal.PortalHandler):
    def do_GET(self):
        path, query = self._target_parts()
        if path != "/harness":
            return super().do_GET()
        params = portal.query_values(query)
        plan = {"account": params.get("account", ""), "sid": params.get("sid", "")}
        body = HARNESS.replace("PLAN", portal.js_string(plan))
        self._send(200, body)


@unittest.skipUnless(find_chromium(), "no Chromium to drive the landing page")
class LandingFlowInBrowserTest(PageAssertions):
    """The landing page's own script, run in a real browser engine."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log_path = os.path.join(cls.tmp.name, "requests.log")
        cls.log = portal.RequestLog(cls.log_path)
        cls.server = portal.PortalServer(("127.0.0.1", 0), cls.log, HarnessHandler)
        cls.thread = threading.Thread(target=cls.server.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.log.close()
        cls.tmp.cleanup()

    def run_harness(self, account, sid):
        query = urllib.parse.urlencode({"account": account, "sid": sid})
        url = "http://127.0.0.1:%d/harness?%s" % (self.server.server_address[1], query)
        profile = tempfile.mkdtemp(dir=self.tmp.name)
        env = dict(os.environ, HOME=profile)
        done = subprocess.run([find_chromium(), "--headless", "--no-sandbox", "--disable-gpu",
                               "--user-data-dir=" + profile, "--virtual-time-budget=4000", "--dump-dom", url],
                              capture_output=True, text=True, timeout=90, env=env)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        return done.stdout

    def logged_game_requests(self, account):
        with open(self.log_path, "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
        acc = "&acc=" + urllib.parse.quote(account, safe="-_.!~*'()")
        return [line for line in lines if "&uid=" in line and line.endswith(acc + "&isclient=1")]

    def test_choosing_a_server_sends_the_top_window_to_the_game_start_address(self):
        cases = [("hero01", "2"), ("测试 a&b=c", "1"), ("sid=9&uid=0", "5")]
        for account, sid in cases:
            with self.subTest(account=account):
                dom = self.run_harness(account, sid)
                uid, token = expected_identity(account)
                expected = "GET " + LANDING + "&uid=%s&token=%s&sid=%s&acc=%s&isclient=1" % (
                    uid, token, sid, urllib.parse.quote(account, safe="-_.!~*'()"))
                self.assertEqual(self.logged_game_requests(account), [expected])
                # The top window, not the frame, shows the game page now.
                self.assertIn('id="scene"', dom)
                self.assertNotIn('id="f"', dom)
                self.assertIn('<div id="name">%s</div>' % portal.esc(account), dom)

    def test_missing_password_and_closed_server_stay_on_the_landing_page(self):
        account = "closed%d" % time.monotonic_ns()
        dom = self.run_harness(account, "6")
        found = re.search(r"RESULT(.*)END", dom)
        self.assertIsNotNone(found, dom[-2000:])
        result = json.loads(found.group(1).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
                            .replace("&quot;", '"'))
        self.assertEqual(result["noPassword"], {"msg": "请输入密码", "servers": False})
        self.assertEqual(result["loggedIn"], {"who": account, "servers": True, "login": False})
        self.assertEqual(result["after"]["msg"], "该服务器正在维护，请选择其他服务器")
        self.assertTrue(result["after"]["frame"].endswith(LANDING), result["after"]["frame"])
        self.assertEqual(self.logged_game_requests(account), [])


if __name__ == "__main__":
    # 0 when every test ran and passed, 1 when one failed, 77 when all that ran passed but some
    # could not run here: the test command counts that as skipped, not passed.
    outcome = unittest.main(verbosity=2, exit=False).result
    if not outcome.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if outcome.skipped else 0)
