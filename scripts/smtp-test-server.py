#!/usr/bin/python3
"""Local SMTP servers for the mail tests (aiosmtpd), on 127.0.0.1 and free ports.

Starts five servers sharing one handler:
  plain     no TLS; AUTH allowed (loopback only)
  starttls  STARTTLS required before MAIL and AUTH
  optionaltls  STARTTLS offered, not required
  smtps     implicit TLS
  wronghost implicit TLS with a certificate for another host name
A test CA and the server certificates are made with openssl in the work folder.
Every accepted message is stored as <work>/<recipient>/<n>.eml with <n>.env (MAIL FROM,
RCPT TO, login). Recipients steer the handler:
  refuse@...  RCPT refused (550)      drop@...  connection closed during DATA
  needtls@... RCPT refused with 530 unless the session is encrypted
  big@...     DATA refused (552)      slow@...  no answer to RCPT
A sender refuse-sender@... is refused (550). The login is kv / "geheim-Pässwort".
When ready the ports and the CA file go to <work>/ready (key=value lines). Runs until
stdin is closed or SIGTERM arrives.
"""
import asyncio
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

USER = b"kv"
PASSWORD = "geheim-Pässwort".encode("utf-8")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certs(work):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=KARVENO Test CA",
            "-keyout", "ca.key", "-out", "ca.pem", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=work)
    for name, san in (("server", "DNS:localhost,IP:127.0.0.1"), ("wrong", "DNS:wrong.example")):
        openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=" + name, "-keyout", name + ".key",
                "-out", name + ".csr", cwd=work)
        with open(os.path.join(work, name + ".ext"), "w") as f:
            f.write("subjectAltName=%s\nextendedKeyUsage=serverAuth\n" % san)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem", cwd=work)


def context(work, name):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(os.path.join(work, name + ".pem"), os.path.join(work, name + ".key"))
    return ctx


class Handler:
    def __init__(self, work):
        self.work = work
        self.count = 0
        self.lock = threading.Lock()

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address.startswith("refuse-sender@"):
            return "550 5.7.1 Absender abgelehnt"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        local = address.split("@")[0].lower()
        if local == "refuse":
            return "550 5.1.1 Empfaenger unbekannt"
        if local == "needtls" and not server.transport.get_extra_info("ssl_object"):
            return "530 5.7.0 Must issue a STARTTLS command first"
        if local == "slow":
            await asyncio.sleep(3600)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        locals_ = [a.split("@")[0].lower() for a in envelope.rcpt_tos]
        if "drop" in locals_:
            server.transport.close()
            return "421 closing"
        if "big" in locals_:
            return "552 5.3.4 Nachricht zu gross"
        with self.lock:
            self.count += 1
            n = self.count
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else ""
        for rcpt in envelope.rcpt_tos:
            folder = os.path.join(self.work, rcpt.lower())
            os.makedirs(folder, exist_ok=True)
            base = os.path.join(folder, "%06d" % n)
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".env", "w") as f:
                f.write("from=%s\nrcpt=%s\nlogin=%s\ntls=%s\npeer=%s\n" % (
                    envelope.mail_from, ",".join(envelope.rcpt_tos), login, "1" if server.transport.get_extra_info("ssl_object") else "0",
                    session.peer[1] if session.peer else ""))
            os.rename(base + ".eml.tmp", base + ".eml")
        return "250 2.0.0 angenommen"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login == USER and auth_data.password == PASSWORD:
        return AuthResult(success=True, auth_data=auth_data)
    return AuthResult(success=False, handled=False)


def main():
    work = os.path.abspath(sys.argv[1])
    os.makedirs(work, exist_ok=True)
    make_certs(work)
    handler = Handler(work)
    common = dict(hostname="127.0.0.1", authenticator=authenticator, data_size_limit=0, ready_timeout=120)
    kinds = {
        "plain": dict(auth_require_tls=False),
        "starttls": dict(tls_context=context(work, "server"), require_starttls=True, auth_require_tls=True),
        "optionaltls": dict(tls_context=context(work, "server"), auth_require_tls=False),
        "smtps": dict(ssl_context=context(work, "server")),
        "wronghost": dict(ssl_context=context(work, "wrong")),
    }
    servers = {}
    for name, extra in kinds.items():
        # A free port may be taken by another test's server between the probe and the
        # bind: then the next one is tried.
        for attempt in range(10):
            c = Controller(handler, port=free_port(), **common, **extra)
            try:
                c.start()
                servers[name] = c
                break
            except Exception:
                if attempt == 9:
                    raise
    with open(os.path.join(work, "ready.tmp"), "w") as f:
        for name, c in servers.items():
            f.write("%s=%d\n" % (name, c.port))
        f.write("ca=%s\n" % os.path.join(work, "ca.pem"))
    os.rename(os.path.join(work, "ready.tmp"), os.path.join(work, "ready"))

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
    stop.wait()
    for c in servers.values():
        try:
            c.stop()
        except Exception:
            pass


if __name__ == "__main__":
    main()
