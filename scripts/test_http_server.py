#!/usr/bin/python3
"""HTTP, HTTPS and proxy servers on 127.0.0.1 for the tests of the HTTP client.

Usage: test_http_server.py WORKDIR DOCROOT [CERTROOT]
Makes a test CA and server certificates (openssl) in WORKDIR, or once for ten days below
CERTROOT, where every server of a test run shares them (making them takes seconds), starts
every listener on a free port and prints one JSON line with the ports and the CA file.
Runs until standard input closes or SIGTERM.

Paths:
  /docs/<path>       a file of DOCROOT, Last-Modified from its mtime, honours If-Modified-Since;
                     ?gzip=1 sends it gzip-compressed when the client accepts gzip;
                     ?nolm=1 leaves Last-Modified out, ?badlm=1 sends an unreadable one
  /redirect?to=PATH  302 to PATH        /loop   redirects to itself for ever
  /slow              headers, then silence for 10 s
  /trickle           announces 600 bytes, then sends one every 0.2 s while the client stays
  /huge              announces 10^15 bytes   /truncated  announces 1000, sends 100
  /status/N          answers with status N   /ua   the User-Agent as the body
  /page1252, /pageutf8  text/html without a charset
  /echo/<anything>   the request target as the client sent it (path and query), as the body
"""
import base64, email.utils, gzip, http.client, http.server, json, os, select, signal
import shutil, socket, socketserver, ssl, subprocess, sys, threading, time, urllib.parse

PROXY_USER, PROXY_PASSWORD = "proxyuser", "geheim"


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certs(work):
    if os.path.exists(os.path.join(work, "expired.pem")):
        return
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "30", "-subj", "/CN=KARVENO Test CA", cwd=work)
    for name, san in (("server", "DNS:localhost,IP:127.0.0.1"), ("wronghost", "DNS:other.example")):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                "-subj", "/CN=" + name, cwd=work)
        with open(os.path.join(work, name + ".ext"), "w") as f:
            f.write("subjectAltName=%s\n" % san)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", name + ".pem", "-days", "30", "-extfile", name + ".ext", cwd=work)
    # An expired certificate needs explicit dates: "openssl ca" takes them.
    os.makedirs(os.path.join(work, "ca-db"), exist_ok=True)
    open(os.path.join(work, "ca-db", "index.txt"), "w").close()
    with open(os.path.join(work, "ca.cnf"), "w") as f:
        f.write("""[ca]\ndefault_ca=test\n[test]\ndir=ca-db\ndatabase=ca-db/index.txt\nnew_certs_dir=ca-db
serial=ca-db/serial\ndefault_md=sha256\npolicy=any\ncopy_extensions=none\nx509_extensions=ext
[any]\ncommonName=supplied\n[ext]\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n""")
    with open(os.path.join(work, "ca-db", "serial"), "w") as f:
        f.write("1000\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "expired.key", "-out", "expired.csr",
            "-subj", "/CN=expired", cwd=work)
    openssl("ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in", "expired.csr",
            "-out", "expired.pem", "-startdate", "20200101000000Z", "-enddate", "20210101000000Z", cwd=work)


def shared_certs(root):
    """The certificates of the current ten days below root, made by the first server that
    needs them: they are made in a folder of their own and renamed into place, so a server
    never sees half of them. They are valid for 30 days, so a set in use never expires."""
    period = os.path.join(root, "certs-%d" % (int(time.time()) // (10 * 86400)))
    if os.path.exists(os.path.join(period, "expired.pem")):
        return period
    os.makedirs(root, exist_ok=True)
    scratch = "%s.tmp-%d" % (period, os.getpid())
    os.makedirs(scratch, exist_ok=True)
    make_certs(scratch)
    try:
        os.rename(scratch, period)
    except OSError:
        # Another server was quicker: its set is as good.
        shutil.rmtree(scratch, ignore_errors=True)
    return period


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    docroot = "."

    def log_message(self, *args):
        pass

    def send_body(self, status, body, ctype="text/plain; charset=utf-8", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        query = urllib.parse.parse_qs(url.query)
        if path.startswith("/docs/"):
            return self.serve_doc(path[len("/docs/"):], query)
        if path == "/redirect":
            return self.send_body(302, b"", extra=[("Location", query.get("to", ["/"])[0])])
        if path == "/loop":
            return self.send_body(302, b"", extra=[("Location", "/loop")])
        if path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.flush()
            time.sleep(10)
            return
        if path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "600")
            self.end_headers()
            try:
                for _ in range(600):
                    self.wfile.write(b"t")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
            self.close_connection = True
            return
        if path == "/huge":
            self.send_response(200)
            self.send_header("Content-Length", str(10 ** 15))
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.close_connection = True
            return
        if path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"y" * 100)
            self.wfile.flush()
            self.close_connection = True
            return
        if path.startswith("/status/"):
            return self.send_body(int(path[len("/status/"):]), b"status\n")
        if path.startswith("/echo/"):
            return self.send_body(200, self.path.encode("latin-1"))
        if path == "/ua":
            return self.send_body(200, self.headers.get("User-Agent", "").encode())
        if path == "/page1252":
            return self.send_body(200, "<html><body>Grüße aus Köln</body></html>".encode("cp1252"), "text/html")
        if path == "/pageutf8":
            return self.send_body(200, "<html><body>Grüße aus Köln</body></html>".encode("utf-8"), "text/html")
        self.send_body(404, b"not found\n")

    def serve_doc(self, rel, query):
        full = os.path.realpath(os.path.join(self.docroot, rel))
        if not full.startswith(os.path.realpath(self.docroot) + os.sep) or not os.path.isfile(full):
            return self.send_body(404, b"not found\n")
        mtime = int(os.stat(full).st_mtime)
        extra = []
        if "badlm" in query:
            extra.append(("Last-Modified", "gestern irgendwann"))
        elif "nolm" not in query:
            extra.append(("Last-Modified", email.utils.formatdate(mtime, usegmt=True)))
            ims = self.headers.get("If-Modified-Since")
            if ims:
                try:
                    since = email.utils.parsedate_to_datetime(ims).timestamp()
                    if mtime <= since:
                        self.send_response(304)
                        self.send_header("Content-Length", "0")
                        for k, v in extra:
                            self.send_header(k, v)
                        self.end_headers()
                        return
                except (TypeError, ValueError):
                    pass
        with open(full, "rb") as f:
            body = f.read()
        ctype = "text/html; charset=utf-8" if full.endswith((".html", ".htm")) else "application/octet-stream"
        if "gzip" in query and "gzip" in self.headers.get("Accept-Encoding", ""):
            body = gzip.compress(body)
            extra.append(("Content-Encoding", "gzip"))
        self.send_body(200, body, ctype, extra)


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    """A forwarding proxy with a Basic login: absolute-URI requests and CONNECT tunnels.
    Every target host is sent to the plain HTTP test server (or, for CONNECT, to the HTTPS
    one), so that names which do not resolve prove the request went through the proxy."""
    protocol_version = "HTTP/1.1"
    http_port = 0
    https_port = 0

    def log_message(self, *args):
        pass

    def authorised(self):
        expected = "Basic " + base64.b64encode(("%s:%s" % (PROXY_USER, PROXY_PASSWORD)).encode()).decode()
        if self.headers.get("Proxy-Authorization") == expected:
            return True
        self.send_response(407)
        self.send_header("Proxy-Authenticate", 'Basic realm="test"')
        self.send_header("Content-Length", "0")
        self.end_headers()
        return False

    def do_GET(self):
        if not self.authorised():
            return
        url = urllib.parse.urlsplit(self.path)
        conn = http.client.HTTPConnection("127.0.0.1", self.http_port, timeout=10)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in ("proxy-authorization", "proxy-connection")}
        conn.request(self.command, url.path + ("?" + url.query if url.query else ""), headers=headers)
        resp = conn.getresponse()
        body = resp.read()
        self.send_response(resp.status)
        for k, v in resp.getheaders():
            if k.lower() not in ("content-length", "connection", "transfer-encoding"):
                self.send_header(k, v)
        self.send_header("Via", "1.1 karveno-test-proxy")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    do_HEAD = do_GET

    def do_CONNECT(self):
        if not self.authorised():
            return
        upstream = socket.create_connection(("127.0.0.1", self.https_port), timeout=10)
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        sockets = [self.connection, upstream]
        while True:
            ready, _, _ = select.select(sockets, [], [], 10)
            if not ready:
                break
            for s in ready:
                data = s.recv(65536)
                if not data:
                    upstream.close()
                    return
                (upstream if s is self.connection else self.connection).sendall(data)
        upstream.close()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def tls_server(handler, work, cert):
    srv = Server(("127.0.0.1", 0), handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(work, cert + ".pem"), os.path.join(work, cert + ".key"))
    srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    return srv


def main():
    work, docroot = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    if len(sys.argv) > 3:
        work = shared_certs(os.path.abspath(sys.argv[3]))
    else:
        make_certs(work)
    Handler.docroot = docroot
    servers = {"http": Server(("127.0.0.1", 0), Handler)}
    for name, cert in (("https", "server"), ("wronghost", "wronghost"), ("expired", "expired")):
        servers[name] = tls_server(Handler, work, cert)
    ProxyHandler.http_port = servers["http"].server_address[1]
    ProxyHandler.https_port = servers["https"].server_address[1]
    servers["proxy"] = Server(("127.0.0.1", 0), ProxyHandler)
    for srv in servers.values():
        threading.Thread(target=srv.serve_forever, daemon=True).start()
    info = {k: v.server_address[1] for k, v in servers.items()}
    info.update(ca=os.path.join(work, "ca.pem"), proxy_user=PROXY_USER, proxy_password=PROXY_PASSWORD)
    print(json.dumps(info), flush=True)
    signal.signal(signal.SIGTERM, lambda *a: os._exit(0))
    while sys.stdin.read(1):
        pass
    os._exit(0)


if __name__ == "__main__":
    main()
