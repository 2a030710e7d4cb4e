# A portal that never answers, for the tests: accepts every connection on 127.0.0.1:<port>,
# reads what comes and answers nothing, ever. Its log gets one line per event: LISTENING,
# ACCEPTED <n>, REQUEST <n> <request line>, CLOSED <n> (the client let go).
#   python3 silent_portal.py <port> <log file>
import socket, sys, threading
port, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
lock = threading.Lock()
def say(text):
    with lock:
        log.write(text + "\n")
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(64)
say("LISTENING")
held = []
def listen(conn, n):
    data = b""
    while True:
        try:
            chunk = conn.recv(65536)
        except OSError:
            chunk = b""
        if not chunk:
            say("CLOSED %d" % n)
            return
        if b"\r\n" not in data and b"\r\n" in data + chunk:
            say("REQUEST %d %s" % (n, (data + chunk).split(b"\r\n")[0].decode("latin-1")))
        data = (data + chunk)[-65536:]
n = 0
while True:
    conn, _ = server.accept()
    n += 1
    held.append(conn)
    say("ACCEPTED %d" % n)
    threading.Thread(target=listen, args=(conn, n), daemon=True).start()
