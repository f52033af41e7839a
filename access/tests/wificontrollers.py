#!/usr/bin/env python3
"""Test stand-in for the guest Wi-Fi controllers, over HTTPS on 127.0.0.1.

/ers/config/guestuser  the REST guest users: XML bodies parsed strictly,
                       Basic login, accounts in memory, paged lists.
/control/reset         forget all accounts and modes
/control/mode          body "fail" (500 HTML page), "hang" (no answer for
                       30 s) or "ok"
/control/state         JSON: accounts and every request seen (method, path,
                       body)
Usage: wificontrollers.py PORT CERT KEY READYFILE USER PASSWORD
"""
import base64
import json
import ssl
import sys
import threading
import time
import uuid
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

NS = "identity.ers.ise.cisco.com"
ISE_TYPE = "application/vnd.com.cisco.ise.identity.guestuser.2.0+xml"
PAGE = 3

lock = threading.Lock()
accounts = {}  # id -> dict
requests = []
mode = {"value": "ok"}
port, cert, key, ready, user, password = sys.argv[1:7]


def reset():
    accounts.clear()
    requests.clear()
    mode["value"] = "ok"


def parse_guest(body):
    root = ET.fromstring(body)
    if root.tag != "{%s}guestuser" % NS:
        raise ValueError("root is %s" % root.tag)
    names = [child.tag for child in root]
    if names != ["customFields", "guestAccessInfo", "guestInfo", "guestType", "portalId"]:
        raise ValueError("children %s" % names)
    access = root.find("guestAccessInfo")
    info = root.find("guestInfo")
    fields = {}
    for parent, tags in ((access, ["fromDate", "location", "toDate", "validDays"]),
                         (info, ["firstName", "lastName", "userName"])):
        got = [child.tag for child in parent]
        if got != tags:
            raise ValueError("%s children %s" % (parent.tag, got))
        for child in parent:
            fields[child.tag] = child.text or ""
    for tag in ("fromDate", "toDate"):
        time.strptime(fields[tag], "%m/%d/%Y %H:%M")
    int(fields["validDays"])
    fields["guestType"] = root.find("guestType").text or ""
    fields["portalId"] = root.find("portalId").text or ""
    return fields


def guest_xml(a):
    e = lambda tag: "<%s>%s</%s>" % (tag, escape(a[tag]), tag)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<ns3:guestuser id="%s" name="%s" xmlns:ns3="%s"><guestAccessInfo>%s</guestAccessInfo>'
            '<guestInfo>%s</guestInfo>%s<status>ACTIVE</status></ns3:guestuser>') % (
        escape(a["id"]), escape(a["userName"]), NS,
        "".join(e(t) for t in ("fromDate", "location", "toDate", "validDays")),
        "".join(e(t) for t in ("firstName", "lastName", "userName", "password", "enabled", "creationTime")),
        e("guestType"))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body=b"", ctype=ISE_TYPE):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def error_xml(self, code, message):
        body = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><ns3:ersResponse xmlns:ns3="ers.ise.cisco.com">'
                '<messages><message type="ERROR"><title>%s</title></message></messages></ns3:ersResponse>') % message
        self.reply(code, body)

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n).decode("utf-8") if n else ""

    def handle_any(self, method):
        body = self.body()
        path = self.path
        if path.startswith("/control/"):
            with lock:
                if path == "/control/reset":
                    reset()
                elif path == "/control/mode":
                    mode["value"] = body.strip()
                elif path != "/control/state":
                    return self.reply(404, "no such control", "text/plain")
                state = {"accounts": list(accounts.values()), "requests": requests}
            return self.reply(200, json.dumps(state), "application/json")
        with lock:
            requests.append({"method": method, "path": path, "body": body})
            current = mode["value"]
        if current == "hang":
            time.sleep(30)
            return
        if current == "fail":
            return self.reply(500, "<html><head><title>Internal Error</title></head><body>oops</body></html>", "text/html")
        auth = self.headers.get("Authorization", "")
        expected = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
        if auth != expected:
            return self.reply(401, "<html><head><title>401 Unauthorized</title></head></html>", "text/html")
        if self.headers.get("Accept") != ISE_TYPE:
            return self.error_xml(406, "Accept header %s" % self.headers.get("Accept"))
        base = "/ers/config/guestuser"
        if not path.startswith(base):
            return self.reply(404, "not found", "text/plain")
        rest = path[len(base):]
        with lock:
            if method in ("POST", "PUT"):
                if self.headers.get("Content-Type", "").split(";")[0] != ISE_TYPE:
                    return self.error_xml(415, "Content-Type")
                try:
                    fields = parse_guest(body)
                except Exception as e:  # noqa: BLE001 - any parse fault is a 400
                    return self.error_xml(400, "Bad body: %s" % e)
            if method == "POST" and rest == "":
                if any(a["userName"] == fields["userName"] for a in accounts.values()):
                    return self.error_xml(400, "Username already exists")
                a = dict(fields, id=str(uuid.uuid4()), password="Srv%04d" % (len(accounts) + 1),
                         enabled="true", creationTime="12/17/2026 09:00")
                accounts[a["id"]] = a
                self.send_response(201)
                self.send_header("Location", "https://127.0.0.1:%s%s/%s" % (port, base, a["id"]))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            target = None
            if rest.startswith("/name/"):
                name = rest[len("/name/"):]
                target = next((a for a in accounts.values() if a["userName"] == name), None)
            elif rest.startswith("/") and "?" not in rest:
                target = accounts.get(rest[1:])
            if method == "GET" and (rest == "" or rest.startswith("?")):
                page = 1
                if "page=" in rest:
                    page = int(rest.split("page=")[1].split("&")[0])
                items = sorted(accounts.values(), key=lambda a: a["userName"])
                chunk = items[(page - 1) * PAGE: page * PAGE]
                res = "".join('<resource id="%s" name="%s"><link rel="self" href="https://127.0.0.1:%s%s/%s" type="application/xml"/></resource>'
                              % (a["id"], a["userName"], port, base, a["id"]) for a in chunk)
                nxt = ""
                if page * PAGE < len(items):
                    nxt = '<nextPage rel="next" href="https://127.0.0.1:%s%s?size=%d&amp;page=%d" type="application/xml"/>' % (port, base, PAGE, page + 1)
                return self.reply(200, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><ns3:searchResult total="%d" xmlns:ns3="v2.ers.ise.cisco.com">%s<resources>%s</resources></ns3:searchResult>' % (len(items), nxt, res))
            if target is None:
                return self.error_xml(404, "Resource not found")
            if method == "GET":
                return self.reply(200, guest_xml(target))
            if method == "PUT":
                target.update(fields)
                return self.reply(200, guest_xml(target))
            if method == "DELETE":
                del accounts[target["id"]]
                self.send_response(204)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        return self.error_xml(405, "Method")

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")


server = ThreadingHTTPServer(("127.0.0.1", int(port)), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.minimum_version = ssl.TLSVersion.TLSv1_2
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
open(ready, "w").close()
server.serve_forever()
