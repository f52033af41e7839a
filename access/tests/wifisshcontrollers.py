#!/usr/bin/python3
"""Test stand-in for the Wi-Fi controllers reached over SSH (python3-paramiko),
on 127.0.0.1: a wireless LAN controller CLI and an Aruba CLI, each on its own
port, with their prompts, paging, errors and guest accounts in memory.

wlc    SSH login without a password, then the CLI's own "User:" and
       "Password:" prompts; config netuser add / delete, show netuser summary
       (pages answered with "y" and with a space) and show netuser detail.
aruba  SSH password login, "enable" with the same password, then
       local-userdb add / del and show local-userdb (paged with the
       "--More--" prompt and its erase sequence).

The control port takes one command a line and answers one JSON line:
  reset                      forget accounts, settings and what was received
  set KIND NAME VALUE        mode (ok, hang, silent, askpassword, slow),
                             pagesize, newsyntax (wlc), privileged (aruba)
  seed KIND COUNT            COUNT accounts seed01.. (aruba: every third
                             without an expiry)
  drop KIND                  close every open session of the kind
  rekey                      a new host key for both kinds from now on
  state                      accounts, received lines and logins per kind
Usage: wifisshcontrollers.py DIR USER PASSWORD
Writes DIR/connection: wlcport TAB arubaport TAB controlport TAB user TAB password
"""
import json
import os
import socket
import sys
import threading
import time

import paramiko

HANG_SECONDS = 120
WLC_PROMPT = "(Cisco Controller) >"
WLC_MORE = "--More-- or (q)uit"
WLC_NEXT = "Would you like to display the next 15 entries? (y/n)"
ARUBA_MORE = "--More-- (q) quit (u) pageup (/) search (n) repeat"
ARUBA_ERASE = "\r" + " " * 50 + "\r"

folder, user, password = sys.argv[1:4]
lock = threading.Lock()
host_key = {"key": paramiko.ECDSAKey.generate(bits=256)}


def fresh_kind():
    return {"accounts": {}, "received": [], "logins": 0, "mode": "ok", "pagesize": 3,
            "newsyntax": False, "privileged": False, "order": []}


kinds = {"wlc": fresh_kind(), "aruba": fresh_kind()}
live = {"wlc": set(), "aruba": set()}  # the open transports, for "drop"


def received(kind, line):
    with lock:
        kinds[kind]["received"].append(line)


def setting(kind, name):
    with lock:
        return kinds[kind][name]


class Login(paramiko.ServerInterface):
    def __init__(self, kind):
        self.kind = kind
        self.shell = threading.Event()

    def get_allowed_auths(self, username):
        return "none,password" if self.kind == "wlc" else "password"

    def check_auth_none(self, username):
        return paramiko.AUTH_SUCCESSFUL if self.kind == "wlc" else paramiko.AUTH_FAILED

    def check_auth_password(self, username, pw):
        if self.kind == "wlc" or (username == user and pw == password):
            return paramiko.AUTH_SUCCESSFUL
        return paramiko.AUTH_FAILED

    def check_channel_request(self, kind, chanid):
        return paramiko.OPEN_SUCCEEDED if kind == "session" else paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED

    def check_channel_pty_request(self, *args):
        return True

    def check_channel_shell_request(self, channel):
        self.shell.set()
        return True


class Cli:
    """One shell session: reads lines ending in CR, writes the CLI's replies."""

    def __init__(self, kind, chan):
        self.kind = kind
        self.chan = chan

    def write(self, text):
        self.chan.sendall(text.encode("utf-8"))

    def line(self, echo=True):
        data = b""
        while True:
            b = self.chan.recv(1)
            if not b:
                raise EOFError
            if b == b"\r":
                break
            if b != b"\n":
                data += b
        text = data.decode("utf-8", "replace")
        received(self.kind, text)
        if echo:
            self.write(text + "\r\n")
            if setting(self.kind, "mode") == "slow":
                time.sleep(0.6)  # the answer comes well after the echo
        return text

    def hang_if_asked(self):
        if setting(self.kind, "mode") == "hang":
            time.sleep(HANG_SECONDS)
            raise EOFError

    def ask_password_if_asked(self):
        """A prompt that looks like a login in the middle of a command."""
        if setting(self.kind, "mode") != "askpassword":
            return False
        self.write("\r\nPassword:")
        self.line(echo=False)
        return True

    # --- wireless LAN controller -------------------------------------------

    def wlc(self):
        self.write("\r\n(Cisco Controller)\r\nUser: ")
        while True:
            name = self.line()
            self.write("Password:")
            pw = self.line(echo=False)
            if name == user and pw == password:
                break
            self.write("\r\nUser: ")
        with lock:
            kinds["wlc"]["logins"] += 1
        self.write("\r\n" + WLC_PROMPT)
        while True:
            command = self.line()
            self.hang_if_asked()
            if self.ask_password_if_asked():
                self.write("\r\n" + WLC_PROMPT)
                continue
            self.write(self.wlc_command(command.split()) + "\r\n" + WLC_PROMPT)

    def wlc_command(self, words):
        accounts = kinds["wlc"]["accounts"]
        if words[:3] == ["config", "netuser", "add"] and len(words) == 13 and words[5] == "wlan" \
                and words[7] == "userType" and words[9] == "lifetime" and words[11] == "description":
            name, pw, desc = words[3], words[4], words[12]
            if not (len(desc) <= 32 and all(c.isalnum() or c == "_" for c in desc)):
                return "\r\nUnable to set entry\r\n"
            with lock:
                if name in accounts:
                    return "\r\nUsername already exists\r\n"
                accounts[name] = {"password": pw, "wlan": words[6], "type": words[8],
                                  "lifetime": int(words[10]), "description": desc, "created": time.time()}
            return ""
        if words[:3] == ["config", "netuser", "delete"]:
            new = setting("wlc", "newsyntax")
            if new and len(words) == 5 and words[3] == "username":
                name = words[4]
            elif not new and len(words) == 4:
                name = words[3]
            elif new:
                return "\r\nIncorrect input! Use 'config netuser delete <username/wlan-id> <username>/<WLAN ID>'\r\n"
            else:
                return "\r\nIncorrect usage. Use the '?' or <TAB> key to list commands.\r\n"
            with lock:
                if accounts.pop(name, None) is None:
                    return "\r\nUser does not exist\r\n"
            return ""
        if words == ["show", "netuser", "summary"]:
            return self.wlc_summary()
        if words[:3] == ["show", "netuser", "detail"] and len(words) == 4:
            with lock:
                a = accounts.get(words[3])
            if a is None:
                return "\r\nUser does not exist\r\n"
            start = time.strftime("%a %b %d %H:%M:%S %Y", time.localtime(a["created"]))
            return ("\r\nUser Name............................... %s\r\nWLAN Id.................................. %s"
                    "\r\nLifetime................................. %d seconds"
                    "\r\nStart Time....................................... %s"
                    "\r\nDescription.............................. %s\r\n") % (
                words[3], a["wlan"], a["lifetime"], start, a["description"])
        return "\r\nIncorrect usage. Use the '?' or <TAB> key to list commands.\r\n"

    @staticmethod
    def wlc_lifetime(seconds):
        seconds = max(0, int(seconds))
        d, rest = divmod(seconds, 86400)
        h, rest = divmod(rest, 3600)
        m, s = divmod(rest, 60)
        return "%d days %d hrs %d mins %d secs" % (d, h, m, s)

    def wlc_summary(self):
        with lock:
            accounts = sorted(kinds["wlc"]["accounts"].items())
            size = kinds["wlc"]["pagesize"]
        lines = ["%-25s %-7s %-10s %-32s %s" % (name, a["wlan"], a["type"],
                 self.wlc_lifetime(a["created"] + a["lifetime"] - time.time()), a["description"])
                 for name, a in accounts]
        pages = [lines[i:i + size] for i in range(0, len(lines), size)] or [[]]
        head = ("\r\nNumber of Net Users.............................. %d\r\n\r\n"
                "User Name                 WLAN Id User Type  Lifetime                         Description\r\n"
                "------------------------- ------- ----------   --------------------------------\r\n") % len(lines)
        for number, page in enumerate(pages):
            text = head + "".join(l + "\r\n" for l in page) + "\r\n\r\n"
            if number == len(pages) - 1:
                return text
            pager = WLC_NEXT if number % 2 == 0 else WLC_MORE
            self.write(text + pager)
            answer = self.line(echo=False)
            if answer != ("y" if pager == WLC_NEXT else " "):
                return "\r\n"
        return "\r\n"

    # --- Aruba ---------------------------------------------------------------

    def aruba(self):
        with lock:
            kinds["aruba"]["logins"] += 1
        privileged = setting("aruba", "privileged")
        self.write("\r\nWelcome to the controller\r\n\r\n" + self.aruba_prompt(privileged))
        while True:
            command = self.line()
            self.hang_if_asked()
            if command == "enable":
                self.write("Password:")
                if self.line(echo=False) == password:
                    privileged = True
                    self.write("\r\n" + self.aruba_prompt(True))
                else:
                    self.write("\r\nIncorrect Password\r\n" + self.aruba_prompt(privileged))
                continue
            if self.ask_password_if_asked():
                self.write("\r\n" + self.aruba_prompt(privileged))
                continue
            if not privileged:
                self.write("\r\n% Parse error\r\n" + self.aruba_prompt(False))
                continue
            self.write(self.aruba_command(command) + self.aruba_prompt(True))

    @staticmethod
    def aruba_prompt(privileged):
        return "(aruba-mc) #" if privileged else "(aruba-mc) >"

    def aruba_command(self, command):
        words = command.split()
        accounts = kinds["aruba"]["accounts"]
        if len(words) == 12 and words[:3] == ["local-userdb", "add", "username"] and words[4] == "password" \
                and words[6] == "role" and words[8:10] == ["expiry", "time"]:
            try:
                expiry = time.strptime(words[10] + " " + words[11], "%m/%d/%Y %H:%M")
            except ValueError:
                return "\r\nInvalid expiry time\r\nSpecial keys: none\r\n"
            with lock:
                if words[3] in accounts:
                    return "\r\nUser with same User name or Remote IP already present\r\n"
                accounts[words[3]] = {"password": words[5], "role": words[7],
                                      "expiry": time.strftime("%m/%d/%Y %H:%M", expiry)}
            return "\r\n"
        if len(words) == 4 and words[:3] == ["local-userdb", "del", "username"]:
            with lock:
                accounts.pop(words[3], None)
            return "\r\n"
        if words == ["show", "local-userdb"]:
            return self.aruba_list()
        return "\r\n% Parse error\r\n"

    COLUMNS = (("Name", 16), ("Password", 10), ("Role", 10), ("E-Mail", 20), ("Enabled", 9),
               ("Expiry", 18), ("Status", 8), ("Sponsor-Name", 14), ("Remote-IP", 11), ("Grantor-Name", 12))

    def aruba_list(self):
        """The whole reply; every pagesize lines the pager waits for a space."""
        with lock:
            accounts = sorted(kinds["aruba"]["accounts"].items())
            size = kinds["aruba"]["pagesize"]

        def row(values):
            return "".join(v.ljust(w) for v, (_, w) in zip(values, self.COLUMNS)).rstrip()

        lines = ["", "User Summary", "------------", row([c for c, _ in self.COLUMNS]),
                 row(["-" * len(c) for c, _ in self.COLUMNS])]
        for name, a in accounts:
            status = "Active" if a["expiry"] else ""
            lines.append(row([name, "********", a["role"], "", "Yes", a["expiry"], status, "admin", "0.0.0.0", "admin"]))
        text = "\r\n".join(lines) + "\r\n\nUser Entries: %d\r\n\r\n" % len(accounts)
        out_lines = text.split("\r\n")
        # page by lines: the pager comes after every size lines of output
        for start in range(0, len(out_lines), size):
            chunk = "\r\n".join(out_lines[start:start + size])
            last = start + size >= len(out_lines)
            if last:
                return chunk
            self.write(chunk + "\r\n" + ARUBA_MORE)
            answer = self.line(echo=False)
            if not answer.startswith(" "):
                return "\r\n"
            self.write(ARUBA_ERASE)
        return "\r\n"


class Control(threading.Thread):
    def __init__(self, sock):
        super().__init__(daemon=True)
        self.sock = sock

    def run(self):
        f = self.sock.makefile("rw", encoding="utf-8", newline="\n")
        for line in f:
            f.write(json.dumps(self.command(line.split())) + "\n")
            f.flush()

    @staticmethod
    def command(words):
        with lock:
            if words == ["reset"]:
                kinds["wlc"] = fresh_kind()
                kinds["aruba"] = fresh_kind()
            elif len(words) == 4 and words[0] == "set" and words[1] in kinds:
                value = words[3]
                if words[2] in ("pagesize",):
                    value = int(value)
                elif words[2] in ("newsyntax", "privileged"):
                    value = value == "1"
                kinds[words[1]][words[2]] = value
            elif len(words) == 3 and words[0] == "seed" and words[1] in kinds:
                for i in range(1, int(words[2]) + 1):
                    name = "seed%02d" % i
                    if words[1] == "wlc":
                        kinds["wlc"]["accounts"][name] = {"password": "Seedpw%02d" % i, "wlan": "0", "type": "guest",
                                                          "lifetime": 3600 * i, "description": "seeded",
                                                          "created": time.time()}
                    else:
                        expiry = "" if i % 3 == 0 else "12/%02d/2030 %02d:30" % (i % 28 + 1, i % 24)
                        kinds["aruba"]["accounts"][name] = {"password": "Seedpw%02d" % i, "role": "guest",
                                                            "expiry": expiry}
            elif len(words) == 2 and words[0] == "drop" and words[1] in live:
                for t in list(live[words[1]]):
                    t.close()
            elif words == ["rekey"]:
                host_key["key"] = paramiko.ECDSAKey.generate(bits=256)
            elif words != ["state"]:
                return {"error": "unknown command %s" % words}
            return {k: {"accounts": v["accounts"], "received": v["received"], "logins": v["logins"]}
                    for k, v in kinds.items()}


def serve_ssh(kind, conn):
    if setting(kind, "mode") == "silent":
        time.sleep(HANG_SECONDS)
        conn.close()
        return
    transport = paramiko.Transport(conn)
    with lock:
        transport.add_server_key(host_key["key"])
    login = Login(kind)
    with lock:
        live[kind].add(transport)
    try:
        transport.start_server(server=login)
        chan = transport.accept(30)
        if chan is None or not login.shell.wait(30):
            return
        cli = Cli(kind, chan)
        (cli.wlc if kind == "wlc" else cli.aruba)()
    except (EOFError, OSError, paramiko.SSHException):
        pass
    finally:
        with lock:
            live[kind].discard(transport)
        transport.close()


def listen(handler):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)

    def loop():
        while True:
            conn, _ = s.accept()
            threading.Thread(target=handler, args=(conn,), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    return s.getsockname()[1]


def main():
    wlc = listen(lambda c: serve_ssh("wlc", c))
    aruba = listen(lambda c: serve_ssh("aruba", c))
    control = listen(lambda c: Control(c).run())
    tmp = os.path.join(folder, "connection.tmp")
    with open(tmp, "w") as f:
        f.write("%d\t%d\t%d\t%s\t%s\n" % (wlc, aruba, control, user, password))
    os.rename(tmp, os.path.join(folder, "connection"))
    threading.Event().wait()


if __name__ == "__main__":
    main()
