"""A private SMTP server for the tests, on 127.0.0.1 only (python3-aiosmtpd).

Four listeners share one mail folder: STARTTLS with a login (the test CA's
certificate), implicit TLS, STARTTLS with a certificate no test trusts, and
a plain one without TLS.
Every accepted message is written to the mail folder as <n>.eml, its first
line "X-Test-Rcpt: " with the envelope recipients. On SIGTERM it stops
listening, lets the sessions in progress finish and exits.
"""
import asyncio
import itertools
import os
import signal
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

folder, ports, user, password = sys.argv[1], sys.argv[2].split(","), sys.argv[3], sys.argv[4]
mail = os.path.join(folder, "mail")
os.makedirs(mail, exist_ok=True)
counter = itertools.count(int(time.time() * 1000) * 1000)
lock = threading.Lock()
active = [0]


class Handler:
    async def handle_DATA(self, server, session, envelope):
        with lock:
            active[0] += 1
        try:
            name = os.path.join(mail, "%d.eml" % next(counter))
            data = envelope.original_content or envelope.content
            if isinstance(data, str):
                data = data.encode("utf-8")
            tmp = name + ".tmp"
            with open(tmp, "wb") as f:
                f.write(b"X-Test-Rcpt: " + ",".join(envelope.rcpt_tos).encode() + b"\r\n")
                f.write(data)
            os.rename(tmp, name)
            return "250 OK"
        finally:
            with lock:
                active[0] -= 1


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
        and auth_data.password.decode() == password
    return AuthResult(success=ok)


def context(cert, key):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(cert, key)
    return ctx


trusted = context(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
untrusted = context(os.path.join(folder, "untrusted.pem"), os.path.join(folder, "untrusted.key"))
controllers = [
    Controller(Handler(), hostname="127.0.0.1", port=int(ports[0]), tls_context=trusted,
               authenticator=authenticator, auth_require_tls=True, server_hostname="localhost"),
    Controller(Handler(), hostname="127.0.0.1", port=int(ports[1]), ssl_context=trusted,
               authenticator=authenticator, auth_require_tls=False, server_hostname="localhost"),
    Controller(Handler(), hostname="127.0.0.1", port=int(ports[2]), tls_context=untrusted,
               server_hostname="localhost"),
    # No TLS at all, and a login it would take in the clear.
    Controller(Handler(), hostname="127.0.0.1", port=int(ports[3]), authenticator=authenticator,
               auth_require_tls=False, server_hostname="localhost"),
]
for c in controllers:
    c.start()

stop = threading.Event()
signal.signal(signal.SIGTERM, lambda *_: stop.set())
signal.signal(signal.SIGINT, lambda *_: stop.set())
with open(os.path.join(folder, "ready"), "w") as f:
    f.write(str(os.getpid()))
stop.wait()
for c in controllers:
    c.loop.call_soon_threadsafe(c.server.close)
deadline = time.time() + 2
while time.time() < deadline and active[0] > 0:
    time.sleep(0.05)
time.sleep(0.3)
os._exit(0)
