# What the tests' small portals share: one request handler that logs every request's path and
# query (one line each) and answers the landing address with the page `page_for(path)` gives,
# every other address with 204 and nothing.
import http.server


def serve(port, log, page_for):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            log.write(self.path + "\n")
            if self.path.startswith("/url/weiduan.php"):
                body = page_for(self.path).encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
            else:
                body = b""
                self.send_response(204)
            self.send_header("Cache-Control", "no-store")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
