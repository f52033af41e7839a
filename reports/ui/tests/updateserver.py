#!/usr/bin/env python3
"""A small online-update server for the tests, over HTTPS, and an HTTP proxy.

updateserver.py ROOT CERT KEY READYFILE
  Serves the files below ROOT by GET and HEAD with lower-case header names
  (as HTTP/2 sends them) and Last-Modified from the file's time. Besides:
    /cgi-bin/kundfiler.asp?kundnr=N    the text of ROOT/lists/N.txt
    /cgi-bin/kundfiler.asp?proc=delete&fil=NAME
                                       removes NAME below ROOT/kundfiler and
                                       appends NAME to ROOT/deleted.txt
    /slow/<path>                       the file in small pieces with pauses
    /broken/<path>                     half the file, then the connection cut
  Every request line goes to ROOT/requests.txt. The proxy (plain HTTP,
  CONNECT only, Basic login proxyuser:proxypass) writes each tunnel's target
  to ROOT/proxy.txt. READYFILE gets "update-port TAB proxy-port".
"""
import base64
import email.utils
import os
import select
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT, CERT, KEY, READY = sys.argv[1:5]
LOCK = threading.Lock()


def note(name, line):
    with LOCK:
        with open(os.path.join(ROOT, name), "a", encoding="utf-8") as f:
            f.write(line + "\n")


class Update(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_plain(self, code, body, head_only=False, modified=None):
        self.send_response(code)
        self.send_header("content-type", "application/octet-stream")
        self.send_header("content-length", str(len(body)))
        if modified is not None:
            self.send_header("last-modified", email.utils.formatdate(modified, usegmt=True))
        self.end_headers()
        if not head_only:
            self.wfile.write(body)

    def serve(self, head_only):
        note("requests.txt", self.command + " " + self.path)
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        if path == "/cgi-bin/kundfiler.asp":
            q = urllib.parse.parse_qs(url.query)
            if q.get("proc") == ["delete"]:
                name = os.path.basename(q.get("fil", [""])[0])
                note("deleted.txt", name)
                try:
                    os.remove(os.path.join(ROOT, "kundfiler", name))
                except OSError:
                    pass
                return self.send_plain(200, b"ok", head_only)
            number = os.path.basename(q.get("kundnr", [""])[0])
            try:
                with open(os.path.join(ROOT, "lists", number + ".txt"), "rb") as f:
                    return self.send_plain(200, f.read(), head_only)
            except OSError:
                return self.send_plain(404, b"no list", head_only)
        mode = None
        for prefix in ("/slow/", "/broken/"):
            if path.startswith(prefix):
                mode = prefix.strip("/")
                path = "/" + path[len(prefix):]
        local = os.path.normpath(os.path.join(ROOT, path.lstrip("/")))
        if not local.startswith(os.path.normpath(ROOT) + os.sep) or not os.path.isfile(local):
            return self.send_plain(404, b"not found", head_only)
        with open(local, "rb") as f:
            body = f.read()
        modified = os.path.getmtime(local)
        if head_only or mode is None:
            return self.send_plain(200, body, head_only, modified)
        self.send_response(200)
        self.send_header("content-type", "application/octet-stream")
        self.send_header("content-length", str(len(body)))
        self.end_headers()
        if mode == "broken":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        step = max(1, len(body) // 8)
        for at in range(0, len(body), step):
            self.wfile.write(body[at:at + step])
            self.wfile.flush()
            time.sleep(0.05)

    def do_GET(self):
        self.serve(False)

    def do_HEAD(self):
        self.serve(True)


class Proxy(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_CONNECT(self):
        expected = "Basic " + base64.b64encode(b"proxyuser:proxypass").decode()
        if self.headers.get("Proxy-Authorization") != expected:
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="zz"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        note("proxy.txt", self.path)
        host, port = self.path.rsplit(":", 1)
        upstream = socket.create_connection((host, int(port)))
        self.send_response(200, "Connection established")
        self.end_headers()
        sockets = [self.connection, upstream]
        try:
            while True:
                readable, _, _ = select.select(sockets, [], [], 10)
                if not readable:
                    break
                for s in readable:
                    data = s.recv(65536)
                    if not data:
                        return
                    (upstream if s is self.connection else self.connection).sendall(data)
        finally:
            upstream.close()
            self.close_connection = True


def main():
    update = ThreadingHTTPServer(("127.0.0.1", 0), Update)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(CERT, KEY)
    update.socket = context.wrap_socket(update.socket, server_side=True)
    proxy = ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
    for server in (update, proxy):
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(READY + ".tmp", "w") as f:
        f.write("%d\t%d\n" % (update.server_address[1], proxy.server_address[1]))
    os.rename(READY + ".tmp", READY)
    threading.Event().wait()


main()
