#!/usr/bin/env python3
"""A visitor web service for the tests: the access-control operations over
HTTPS, users and cards kept in memory, and a control interface (/control/...)
through which a test makes it fail, hang or answer errors.

Records are TAB key=value texts; inside "data" the TABs arrive as ";".
"""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# search category -> user field (the link's table, turned round)
CATEGORY_FIELD = {2: "1", 3: "2", 8: "3", 9: "4", 10: "5", 13: "6", 11: "7", 12: "8", 6: "9", 5: "10",
                  14: "13", 7: "26", 36: "29", 37: "30", 38: "31", 39: "32", 40: "33", 41: "34",
                  42: "35", 43: "36", 44: "37", 45: "38"}

lock = threading.Lock()
state = {}


def reset():
    state.clear()
    state.update(users=[], selection=[], mode="ok", calls=[], logins=[], work_added=[],
                 domains="1=Huvudentré\tAccess=Dag;Natt\t\r\n1=Lab\tAccess=Labb\t",
                 password="hemligt")


def parse(record):
    out = {}
    for entry in record.split("\t"):
        if "=" in entry:
            k, v = entry.split("=", 1)
            if k not in out:
                out[k] = v
    return out


def text(rec):
    return "".join(f"{k}={v}\t" for k, v in rec.items())


def serve(method, body):
    users, sel = state["users"], state["selection"]
    if method == "Init_RcoM5Dll":
        return "1"
    if method == "Dll_RcoM5_Login":
        p = parse(body)
        state["logins"].append(p)
        if p.get("password", "") != state["password"]:
            return "Error: Wrong user or password"
        return "Session 1"
    if method == "Dll_RcoM5_Logout":
        return "1"
    if method == "Dll_RcoM5_Version":
        return "M5 test 1.0"
    if method == "Dll_RcoM5_GetDomains":
        return state["domains"]
    if method == "Dll_RcoM5_GetUserCount":
        p = parse(body)
        if not p:
            sel[:] = list(users)
        else:
            field = CATEGORY_FIELD.get(int(p.get("Category", "-1") or -1))
            if field is None:
                return "Error: Unknown category"
            sel[:] = [u for u in users if u["user"].get(field, "") == p.get("Searchstring", "")]
        return str(len(sel))
    if method == "Dll_RcoM5_GetUserData":
        i = int(body.strip() or 0)
        if not 1 <= i <= len(sel):
            return "Error: No such user"
        return text(sel[i - 1]["user"])
    if method in ("Dll_RcoM5_SetUserData", "Dll_RcoM5_SetUserCardData"):
        p = parse(body)
        ix = int(p.get("ix", "-1"))
        data = parse(p.get("data", "").replace(";", "\t"))
        if method == "Dll_RcoM5_SetUserData":
            if ix == -1:
                u = {"user": data, "cards": {}}
                users.append(u)
                sel[:] = [u]
                return "1"
            if not 1 <= ix <= len(sel):
                return "Error: No such user"
            sel[ix - 1]["user"].update(data)
            return str(ix)
        target = sel[0] if ix == -1 and sel else (sel[ix - 1] if 1 <= ix <= len(sel) else None)
        if target is None:
            return "Error: No user for the card"
        if state.get("cards_fail"):
            return "Error: Card store is full"
        target["cards"][data.get("1", "Visit")] = data
        return "1"
    if method == "Dll_RcoM5_RemoveUser":
        i = int(body.strip() or 0)
        if not 1 <= i <= len(sel):
            return "Error: No such user"
        users.remove(sel[i - 1])
        del sel[i - 1]
        return "1"
    if method == "WorkAdded":
        state["work_added"].append(body)
        return ""
    return "Error: Unknown method " + method


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body, ctype="text/plain; charset=utf-8"):
        data = body.encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        # the desk sends its texts in Windows-1252
        return self.rfile.read(n).decode("cp1252", "replace") if n else ""

    def handle_any(self, verb):
        body = self.body()
        path, _, query = self.path.partition("?")
        if path.startswith("/control/"):
            with lock:
                what = path[len("/control/"):]
                if what == "reset":
                    reset()
                elif what == "mode":
                    state["mode"] = body.strip()
                elif what == "set":
                    state.update(json.loads(body))
                elif what == "adduser":
                    state["users"].append({"user": parse(body), "cards": {}})
                reply = json.dumps({k: state[k] for k in ("users", "mode", "calls", "logins", "work_added")})
            return self.answer(200, reply, "application/json")
        if not path.startswith("/api/"):
            return self.answer(404, "not found")
        method = path[len("/api/"):]
        with lock:
            mode = state["mode"]
            state["calls"].append({"method": method, "verb": verb, "body": body, "query": query})
        if mode == "down":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if mode == "hang":
            time.sleep(30)
            return
        if mode == "http500":
            return self.answer(500, "Internal error")
        if mode == "error":
            return self.answer(200, "Error: Service unavailable")
        with lock:
            reply = serve(method, query if method == "WorkAdded" else body)
        self.answer(200, reply)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


def main():
    port, cert, key, ready = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    reset()
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.daemon_threads = True
    open(ready, "w").write(str(port))
    server.serve_forever()


if __name__ == "__main__":
    main()
