#!/usr/bin/env python3
"""A loopback HTTPS server whose certificate is valid for no host the tests use: a self-signed
certificate for "wrong.invalid", made at start in a temporary folder. Prints its port, then
serves a green page for every request until it is ended."""
import http.server
import os
import ssl
import subprocess
import sys
import tempfile

folder = tempfile.mkdtemp(prefix="velmora-tls-")
key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "1", "-subj", "/CN=wrong.invalid"], check=True, capture_output=True)


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<!doctype html><body style='background:#00ff00'>served</body>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Page)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
for path in (key, cert):
    os.remove(path)
os.rmdir(folder)
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
