#!/usr/bin/env python3
"""Test stand-in for the guest Wi-Fi controllers, over HTTPS on 127.0.0.1.

/ers/config/guestuser  the REST guest users: XML bodies parsed strictly,
                       Basic login, accounts in memory, paged lists.
/usg/command.xml       the XML command gateway: USER_ADD and USER_DELETE
                       (Basic login, text/xml, children in their order).
/ws/services/v1/Authentication, /ws/services/v1/UserAccount
                       the SOAP gateway: authenticate (base64 login and a
                       method of digits) gives a session; getAccount,
                       remove and add under that session.
/control/reset         forget all accounts and modes
/control/mode          body "fail" (500 HTML page), "hang" (no answer for
                       30 s) or "ok"
/control/state         JSON: accounts (nomadix and nexus for the gateways)
                       and every request seen (method, path, body)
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
nomadix = {}  # user name -> dict
nexus = {}  # user name -> dict
sessions = set()
requests = []
mode = {"value": "ok"}
port, cert, key, ready, user, password = sys.argv[1:7]


def reset():
    accounts.clear()
    nomadix.clear()
    nexus.clear()
    sessions.clear()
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


def nomadix_command(raw):
    """The reply to one XML command; raises ValueError on a malformed one."""
    if not raw.startswith(b'<?xml version="1.0" encoding="utf-8" ?>\r\n'):
        raise ValueError("declaration")
    if raw.endswith(b"\r\n") or b"\n" in raw.replace(b"\r\n", b""):
        raise ValueError("line breaks")
    root = ET.fromstring(raw.decode("cp1252").split("\r\n", 1)[1])
    if root.tag != "USG" or root.get("MAC_ADDR") != "":
        raise ValueError("root %s" % root.tag)
    names = [child.tag for child in root]
    command = root.get("COMMAND")
    if command == "USER_ADD":
        if names != ["USER_NAME", "PASSWORD", "EXPIRY_TIME", "COUNTDOWN", "IP_TYPE", "BANDWIDTH_UP", "BANDWIDTH_DOWN"]:
            raise ValueError("children %s" % names)
        if root.find("PASSWORD").get("ENCRYPT") != "FALSE" or root.find("EXPIRY_TIME").get("UNITS") != "SECONDS":
            raise ValueError("attributes")
        a = {child.tag: child.text or "" for child in root}
        a["EXPIRY_TIME"] = int(a["EXPIRY_TIME"])
        name = a["USER_NAME"]
        if not name or name in nomadix:
            return '<USG RESULT="ERROR" ID="USER_EXISTS"></USG>'
        nomadix[name] = a
        return '<?xml version="1.0" encoding="utf-8"?><USG RESULT="OK" ID="%s"></USG>' % escape(name)
    if command == "USER_DELETE":
        if names != ["USER_NAME"]:
            raise ValueError("children %s" % names)
        name = root.find("USER_NAME").text or ""
        if nomadix.pop(name, None) is None:
            return '<USG RESULT="ERROR" ID="USER_NOT_FOUND"></USG>'
        return '<USG result="ok"></USG>'
    raise ValueError("command %s" % command)


SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
NEXUS_AUTH = "urn:guestgateway:ws:authentication:v1"
NEXUS_USER = "urn:guestgateway:ws:user:v1"


def soap_reply(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><soap:Envelope xmlns:soap="%s"><soap:Body>%s</soap:Body>'
            '</soap:Envelope>') % (SOAP, body)


def pairs(element, tag):
    """The key/value children of element named tag, strictly two of them."""
    out = {}
    for p in element.findall(tag):
        if [c.tag for c in p] != ["key", "value"]:
            raise ValueError("%s children" % tag)
        out[p.find("key").text] = p.find("value").text or ""
    return out


def nexus_operation(service, raw):
    text = raw.decode("utf-8")
    if not text.startswith("<?xml version='1.0' encoding='UTF-8'?>\r\n"):
        raise ValueError("declaration")
    if "\n" in text.replace("\r\n", "") or any(line != line.strip() for line in text.split("\r\n")):
        raise ValueError("one element a line, no indent")
    root = ET.fromstring(raw)
    body = root.find("{%s}Body" % SOAP)
    if root.tag != "{%s}Envelope" % SOAP or body is None or len(body) != 1:
        raise ValueError("envelope")
    op = body[0]
    ns = NEXUS_AUTH if service == "Authentication" else NEXUS_USER
    if not op.tag.startswith("{%s}" % ns):
        raise ValueError("namespace of %s" % op.tag)
    name = op.tag.split("}")[1]
    children = [c.tag for c in op]
    if name == "authenticate":
        if children != ["subject", "method"]:
            raise ValueError("children %s" % children)
        creds = pairs(op.find("subject"), "credentials")
        login = (base64.b64decode(creds.get("username", "")).decode("utf-8"),
                 base64.b64decode(creds.get("password", "")).decode("utf-8"))
        method = op.find("method").text or ""
        if login != (user, password) or not method.isdigit():
            return soap_reply('<ns2:authenticateResponse xmlns:ns2="%s"><return><result>DENIED</result></return>'
                              '</ns2:authenticateResponse>' % NEXUS_AUTH)
        session = uuid.uuid4().hex
        sessions.add(session)
        return soap_reply('<ns2:authenticateResponse xmlns:ns2="%s"><return><principals><key>username</key><value>%s</value>'
                          '</principals><principals><key>session</key><value>%s</value></principals></return>'
                          '</ns2:authenticateResponse>' % (NEXUS_AUTH, escape(user), session))
    subject = op.find("subject")
    if subject is None or children[0] != "subject":
        raise ValueError("children %s" % children)
    principals = pairs(subject, "principals")
    if principals.get("session") not in sessions:
        return soap_reply("<soap:Fault><faultstring>session</faultstring></soap:Fault>")
    if name in ("getAccount", "remove"):
        if children != ["subject", "username"]:
            raise ValueError("children %s" % children)
        wanted = (op.find("username").text or "").lower()
        found = next((k for k in nexus if k.lower() == wanted), None)
        if name == "remove":
            if found:
                del nexus[found]
            return soap_reply('<ns2:removeResponse xmlns:ns2="%s"/>' % NEXUS_USER)
        if not found:
            return soap_reply('<ns2:getAccountResponse xmlns:ns2="%s"/>' % NEXUS_USER)
        return soap_reply('<ns2:getAccountResponse xmlns:ns2="%s"><return><userName>%s</userName></return>'
                          '</ns2:getAccountResponse>' % (NEXUS_USER, escape(found)))
    if name == "add":
        if children != ["subject", "account", "linkToDirectory"]:
            raise ValueError("children %s" % children)
        acc = op.find("account")
        tags = [c.tag for c in acc]
        if tags != ["displayName", "enabled", "globalAccess", "methodAccess", "lastLogon", "userName", "validFrom", "validTo"]:
            raise ValueError("account children %s" % tags)
        props = acc.find("methodAccess/passwordProps")
        a = {"userName": acc.find("userName").text, "displayName": acc.find("displayName").text,
             "password": props.find("password").text, "validFrom": int(acc.find("validFrom").text),
             "validTo": int(acc.find("validTo").text)}
        if a["userName"] in nexus or a["validTo"] < a["validFrom"]:
            return soap_reply('<ns2:addResponse xmlns:ns2="%s"><return/></ns2:addResponse>' % NEXUS_USER)
        nexus[a["userName"]] = a
        return soap_reply('<ns2:addResponse xmlns:ns2="%s"><return><properties><key>smsnotify</key><value>%s</value>'
                          '</properties></return></ns2:addResponse>' % (NEXUS_USER, escape(a["userName"])))
    raise ValueError("operation %s" % name)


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

    def raw_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def handle_any(self, method):
        raw = self.raw_body()
        body = raw.decode("utf-8", "replace")
        path = self.path
        if path.startswith("/control/"):
            with lock:
                if path == "/control/reset":
                    reset()
                elif path == "/control/mode":
                    mode["value"] = body.strip()
                elif path != "/control/state":
                    return self.reply(404, "no such control", "text/plain")
                state = {"accounts": list(accounts.values()), "nomadix": list(nomadix.values()),
                         "nexus": list(nexus.values()), "requests": requests}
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
        if path.startswith("/ws/services/v1/"):
            if auth or self.headers.get("Content-Type") != "text/xml; charset=utf-8":
                return self.reply(400, "no login header, SOAP content type", "text/plain")
            try:
                with lock:
                    return self.reply(200, nexus_operation(path.rsplit("/", 1)[1], raw), "text/xml; charset=utf-8")
            except Exception as e:  # noqa: BLE001 - any parse fault is a SOAP fault
                return self.reply(500, soap_reply("<soap:Fault><faultstring>%s</faultstring></soap:Fault>" % escape(str(e))),
                                  "text/xml; charset=utf-8")
        if auth != expected:
            return self.reply(401, "<html><head><title>401 Unauthorized</title></head></html>", "text/html")
        if path == "/usg/command.xml":
            if method != "POST" or self.headers.get("Content-Type") != "text/xml":
                return self.reply(405, "POST text/xml", "text/plain")
            try:
                with lock:
                    return self.reply(200, nomadix_command(raw), "text/xml")
            except Exception as e:  # noqa: BLE001 - any parse fault is an error reply
                return self.reply(200, '<USG RESULT="ERROR" ID="%s"></USG>' % escape(str(e), {'"': "&quot;"}), "text/xml")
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
