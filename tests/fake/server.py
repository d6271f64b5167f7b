#!/usr/bin/env python3
"""Local stand-in for the outside services, for tests.

Serves scripted files by host name and path from one or more world folders
over HTTP and HTTPS on 127.0.0.1, logs every request, and misbehaves on
demand under the path prefix "/_/". Standard library only; the certificate
is made with the openssl command. See README.md beside this file.
"""

import argparse
import email.utils
import hashlib
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

TEKSTTYPER = {
    ".html": "text/html",
    ".htm": "text/html",
    ".json": "application/json",
    ".xml": "application/xml",
    ".m3u8": "application/vnd.apple.mpegurl",
    ".txt": "text/plain",
    ".ttml": "application/ttml+xml",
    ".vtt": "text/vtt",
    ".f4m": "application/f4m+xml",
    "": None,  # guessed from the first byte
}
MEDIATYPER = {
    ".ts": "video/mp2t",
    ".aac": "audio/aac",
    ".mp3": "audio/mpeg",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".png": "image/png",
    ".mp4": "video/mp4",
    ".m4a": "audio/mp4",
    ".m4s": "video/iso.segment",
    ".mkv": "video/x-matroska",
    ".key": "application/octet-stream",
}
BLOKK = 64 * 1024
MONSTER = bytes(range(256)) * (BLOKK // 256)
LANG_VENTING = 600.0  # seconds a stall lasts


class Regler:
    """Misbehaviour for ordinary paths, set by a test while the server runs:
    a JSON list in a file, read again whenever it changes. Each rule has
    "path" (exact, or a prefix when it ends in "*"), "answer" ("pause": wait
    "ms" then answer as usual; "stall": headers, then nothing; "status":
    "code" with an empty body; "drop": close without an answer) and
    optionally "times" (how many matching requests get it; the rest are
    answered as usual). A pause with "window_ms" instead of "ms" is the
    server going quiet: from the first matching request on, every matching
    request that arrives within that many ms waits until the window has
    passed."""

    def __init__(self, sti):
        self.sti = sti
        self.laas = threading.Lock()
        self.endret = None
        self.liste = []
        self.brukt = {}
        self.vindu = {}  # rule -> when its first matching request came

    def finn(self, sti):
        if not self.sti:
            return None
        with self.laas:
            # Read every time: a change of time stamp can be too small to see.
            try:
                with open(self.sti, "rb") as f:
                    innhold = f.read()
            except OSError:
                return None
            if innhold != self.endret:
                self.endret = innhold
                regler = json.loads(innhold or b"[]")
                # {"nr": N, "rules": [...]}: the number makes rules read anew even when they repeat.
                self.liste = regler.get("rules", []) if isinstance(regler, dict) else regler
                self.brukt = {}
                self.vindu = {}
            for i, r in enumerate(self.liste):
                monster = r.get("path", "")
                treff = sti.startswith(monster[:-1]) if monster.endswith("*") else sti == monster
                if not treff:
                    continue
                if "times" in r and self.brukt.get(i, 0) >= r["times"]:
                    continue
                if "window_ms" in r:
                    start = self.vindu.setdefault(i, time.monotonic())
                    slutt = start + float(r["window_ms"]) / 1000.0
                    if time.monotonic() >= slutt:
                        continue
                    r = dict(r, ms=(slutt - time.monotonic()) * 1000.0)
                self.brukt[i] = self.brukt.get(i, 0) + 1
                return r
        return None


# Fixed names the certificate always covers; the world folders' host names are added.
FASTE_NAVN = [
    "localhost",
    "*.vmt.localhost",
    "*.vmtsuper.localhost",
    "*.svtplay.localhost",
    "*.svtflow.localhost",
    "*.oppetarkiv.localhost",
    "*.vgtv.localhost",
    "*.vg.localhost",
    "*.aftenposten.localhost",
]


class Verden:
    def __init__(self, mapper, http_port=0, https_port=0):
        self.mapper = [os.path.abspath(m) for m in mapper]
        self.http_port = http_port
        self.https_port = https_port

    def finn(self, vert, sti, sporring):
        """Returns (file path, sidecar base) or (None, None)."""
        if not vert or "/" in vert or "\\" in vert or vert.startswith("."):
            return None, None
        if not sti.startswith("/"):
            return None, None
        deler = sti.split("/")
        if any(d in ("..", ".") for d in deler):
            return None, None
        kandidater = []
        if sti.endswith("/"):
            sti = sti + "index.html"
        if sporring is not None:
            kandidater.append(sti + "?" + sporring)
        kandidater.append(sti)
        for navn in kandidater:
            for mappe in reversed(self.mapper):
                full = os.path.join(mappe, vert) + navn
                rot = os.path.realpath(os.path.join(mappe, vert))
                if not os.path.realpath(full).startswith(rot + os.sep):
                    continue
                if os.path.isdir(full):
                    full = os.path.join(full, "index.html")
                if os.path.isfile(full) or os.path.isfile(full + ".status"):
                    return full, full
        return None, None

    def fyll_inn(self, data):
        return data.replace(b"{{PORT}}", str(self.http_port).encode()).replace(
            b"{{HTTPS_PORT}}", str(self.https_port).encode()
        )

    def verter(self):
        navn = set()
        for mappe in self.mapper:
            if os.path.isdir(mappe):
                for n in os.listdir(mappe):
                    if os.path.isdir(os.path.join(mappe, n)):
                        navn.add(n)
        return sorted(navn)


class Logg:
    def __init__(self, sti):
        self.laas = threading.Lock()
        self.fil = open(sti, "a", encoding="utf-8") if sti else None

    def skriv(self, post):
        if not self.fil:
            return
        linje = json.dumps(post, ensure_ascii=False)
        with self.laas:
            self.fil.write(linje + "\n")
            self.fil.flush()


class Behandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FalskTjener/1.0"
    sys_version = ""
    # The head and the body go out in separate writes: without this a kept-open
    # connection waits for the client's delayed acknowledgement (some 40 ms)
    # before each body, which no real server does.
    disable_nagle_algorithm = True

    # Set per listener by lag_tjener().
    verden = None
    logg = None
    skjema = "http"
    forsinkelse = 0.0  # seconds waited before answering each request (network latency)
    tilkobling = 0.0  # seconds waited once on every new connection (its handshakes)

    def log_message(self, format, *args):
        pass

    def version_string(self):
        return self.server_version

    def setup(self):
        super().setup()
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(30)

    def handle(self):
        try:
            if isinstance(self.connection, ssl.SSLSocket):
                self.connection.do_handshake()
            super().handle()
        except (ssl.SSLError, ConnectionError, socket.timeout, OSError):
            self.close_connection = True

    # --- helpers

    def vert(self):
        h = self.headers.get("Host", "")
        if h.startswith("["):
            return h.split("]")[0] + "]"
        return h.rsplit(":", 1)[0] if ":" in h else h

    def logg_foresporsel(self):
        # One handler object serves one connection, request after request.
        self.antall = getattr(self, "antall", 0) + 1
        self.logg.skriv(
            {
                "method": self.command,
                "scheme": self.skjema,
                "host": self.vert(),
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "client_port": self.client_address[1],
                "on_connection": self.antall,
                "time": time.monotonic(),
            }
        )

    def svar(self, kode, kropp=b"", typ="text/plain", ekstra=None, grunn=None):
        if grunn is not None:
            self.send_response(kode, grunn)
        else:
            self.send_response(kode)
        navn = set()
        for k, v in ekstra or []:
            self.send_header(k, v)
            navn.add(k.lower())
        if typ and "content-type" not in navn:
            self.send_header("Content-Type", typ)
        if "content-length" not in navn:
            self.send_header("Content-Length", str(len(kropp)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(kropp)

    def strom(self, n, ms=0):
        igjen = n
        while igjen > 0:
            biter = MONSTER[: min(BLOKK, igjen)]
            self.wfile.write(biter)
            igjen -= len(biter)
            if ms:
                self.wfile.flush()
                time.sleep(ms / 1000.0)

    def vent_lenge(self):
        self.wfile.flush()
        time.sleep(LANG_VENTING)
        self.close_connection = True

    # --- requests

    def do_GET(self):
        self.logg_foresporsel()
        if self.tilkobling and self.antall == 1:
            time.sleep(self.tilkobling)
        if self.forsinkelse:
            time.sleep(self.forsinkelse)
        sti, _, sporring = self.path.partition("?")
        if "?" not in self.path:
            sporring = None
        if sti.startswith("http://") or sti.startswith("https://"):
            sti = "/" + sti.split("/", 3)[3] if sti.count("/") >= 3 else "/"
        if sti.startswith("/_/"):
            return self.misbruk(sti[3:], urllib.parse.parse_qs(sporring or ""))
        regel = self.regler.finn(sti)
        if regel:
            svar = regel.get("answer")
            if svar == "pause":
                time.sleep(float(regel.get("ms", 0)) / 1000.0)
            elif svar == "stall":
                self.send_response(200)
                self.send_header("Content-Length", "1000000")
                self.end_headers()
                return self.vent_lenge()
            elif svar == "status":
                return self.svar(int(regel.get("code", 500)), b"")
            elif svar == "drop":
                self.close_connection = True
                return
        direkte, _ = self.verden.finn(self.vert(), sti + ".direkte", None)
        if direkte:
            return self.direkte(direkte)
        return self.fil(sti, sporring)

    def direkte(self, oppsett):
        """A live channel's sliding media playlist, made from the JSON file
        PATH.direkte at every request: the channel's clock reads "klokke"
        (Unix seconds) at the real time "start" and runs "fart" times as fast
        (the tests' clock seam). Segment N ("mal" % N, "segment" seconds
        long) begins at "forste" + N * "segment" and is listed once it has
        ended, for "vindu" segments, up to "antall". Optional: "nokkel" (an
        AES-128 key URI; no IV, so the sequence number is the IV), "hopp"
        [A, B] (segments A to B-1 are never listed: the list stops before A
        until B has ended, then goes on from B), "uten_tid" (no
        #EXT-X-PROGRAM-DATE-TIME)."""
        with open(oppsett, "rb") as f:
            o = json.loads(f.read())
        lengde = float(o.get("segment", 2))
        klokke = float(o["klokke"]) + (time.time() - float(o["start"])) * float(o.get("fart", 1))
        slutt = min(int((klokke - float(o["forste"])) // lengde), int(o.get("antall", 1 << 30)))
        fra = max(0, slutt - int(o.get("vindu", 30)))
        if "hopp" in o:
            a, b = o["hopp"]
            if a < slutt <= b:
                slutt = a
            elif slutt > b:
                fra = max(fra, b)
        fra = min(fra, max(slutt, 0))
        linjer = ["#EXTM3U", "#EXT-X-VERSION:3", "#EXT-X-TARGETDURATION:%d" % round(lengde),
                  "#EXT-X-MEDIA-SEQUENCE:%d" % fra]
        if "nokkel" in o:
            linjer.append('#EXT-X-KEY:URI="%s",METHOD=AES-128' % o["nokkel"])
        for n in range(fra, slutt):
            if not o.get("uten_tid"):
                ms = round((float(o["forste"]) + n * lengde) * 1000)
                stempel = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(ms // 1000)) + ".%03dZ" % (ms % 1000)
                linjer.append("#EXT-X-PROGRAM-DATE-TIME:" + stempel)
            linjer.append("#EXTINF:%.3f," % lengde)
            linjer.append(o.get("mal", "s%05d.ts") % n)
        tekst = self.verden.fyll_inn(("\n".join(linjer) + "\n").encode())
        return self.svar(200, tekst, "application/vnd.apple.mpegurl")

    def do_HEAD(self):
        self.do_GET()

    def do_POST(self):
        lengde = int(self.headers.get("Content-Length", "0") or 0)
        if lengde:
            self.rfile.read(lengde)
        self.do_GET()

    def fil(self, sti, sporring):
        full, base = self.verden.finn(self.vert(), sti, sporring)
        if not full:
            return self.svar(404, b"Not Found", grunn="Not Found")
        kode, grunn = 200, None
        if os.path.isfile(base + ".status"):
            with open(base + ".status", "rb") as f:
                linje = f.read().decode("latin-1").strip().split(None, 1)
            kode = int(linje[0])
            grunn = linje[1] if len(linje) > 1 else ""
        ekstra = []
        if os.path.isfile(base + ".headers"):
            with open(base + ".headers", "rb") as f:
                tekst = self.verden.fyll_inn(f.read()).decode("latin-1")
            for linje in tekst.splitlines():
                if ":" in linje:
                    k, v = linje.split(":", 1)
                    ekstra.append((k.strip(), v.strip()))
        data = b""
        if os.path.isfile(full):
            with open(full, "rb") as f:
                data = f.read()
        endelse = os.path.splitext(full)[1].lower()
        if endelse in MEDIATYPER:
            typ = MEDIATYPER[endelse]
            # Validators as a web server gives them: a new content is a new ETag.
            if kode == 200 and os.path.isfile(full):
                navn = {k.lower() for k, _ in ekstra}
                if "etag" not in navn:
                    ekstra.append(("ETag", '"%s"' % hashlib.sha1(data).hexdigest()[:16]))
                if "last-modified" not in navn:
                    ekstra.append(("Last-Modified", email.utils.formatdate(os.path.getmtime(full), usegmt=True)))
            if kode == 200 and self.headers.get("Range", "").startswith("bytes="):
                return self.del_av(data, typ, ekstra)
        else:
            data = self.verden.fyll_inn(data)
            typ = TEKSTTYPER.get(endelse)
            if typ is None:
                start = data.lstrip()[:1]
                typ = {b"{": "application/json", b"[": "application/json", b"<": "text/html"}.get(
                    start, "text/plain"
                )
        return self.svar(kode, data, typ, ekstra, grunn)

    def del_av(self, data, typ, ekstra):
        spenn = self.headers["Range"][6:].split(",")[0].strip()
        fra, _, til = spenn.partition("-")
        try:
            if fra == "":
                fra, til = max(0, len(data) - int(til)), len(data) - 1
            else:
                fra, til = int(fra), int(til) if til else len(data) - 1
        except ValueError:
            return self.svar(200, data, typ, ekstra)
        til = min(til, len(data) - 1)
        if fra > til or fra >= len(data):
            return self.svar(416, b"", typ, ekstra + [("Content-Range", "bytes */%d" % len(data))])
        return self.svar(
            206, data[fra : til + 1], typ, ekstra + [("Content-Range", "bytes %d-%d/%d" % (fra, til, len(data)))]
        )

    def misbruk(self, hva, q):
        def tall(navn, standard):
            try:
                return int(q.get(navn, [standard])[0])
            except ValueError:
                return standard

        if hva.startswith("status/"):
            try:
                kode = int(hva[7:])
            except ValueError:
                return self.svar(400, b"Bad Request")
            return self.svar(kode, ("%d\n" % kode).encode())
        if hva == "redirect":
            maal = q.get("to", ["/"])[0]
            kode = tall("code", 302)
            return self.svar(kode, b"", ekstra=[("Location", maal)])
        if hva == "stall":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            return self.vent_lenge()
        if hva == "stallbody":
            n = tall("n", 1000)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(2 * n + 1))
            self.end_headers()
            self.strom(n)
            return self.vent_lenge()
        if hva == "trickle":
            # n bytes in all, `bytes` of them every ms milliseconds.
            n = tall("n", 1000)
            bit = max(1, tall("bytes", 1))
            pause = tall("ms", 1000) / 1000.0
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            sendt = 0
            try:
                while sendt < n and self.command != "HEAD":
                    biter = MONSTER[: min(bit, n - sendt, len(MONSTER))]
                    self.wfile.write(biter)
                    self.wfile.flush()
                    sendt += len(biter)
                    if sendt < n:
                        time.sleep(pause)
            except OSError:
                self.close_connection = True
            return
        if hva == "endless":
            # A body of no announced length that never ends.
            self.send_response(200)
            self.send_header("Content-Type", "video/mp2t")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            try:
                while self.command != "HEAD":
                    self.wfile.write(MONSTER[:BLOKK])
            except OSError:
                pass
            return
        if hva == "drop":
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if hva in ("slow", "bytes"):
            n = tall("n", 1000)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            if self.command != "HEAD":
                self.strom(n, tall("ms", 100) if hva == "slow" else 0)
            return
        if hva == "setcookie":
            navn = q.get("name", ["falsk"])[0]
            verdi = q.get("value", ["kake"])[0]
            return self.svar(
                302, b"", ekstra=[("Set-Cookie", "%s=%s; Path=/" % (navn, verdi)), ("Location", "/_/echo")]
            )
        if hva == "echo":
            tekst = "".join("%s: %s\r\n" % (k, v) for k, v in self.headers.items())
            return self.svar(200, tekst.encode("latin-1", "replace"))
        return self.svar(404, b"Not Found", grunn="Not Found")


class Tjener(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def lag_sertifikat(mappe, verter):
    """A test CA and a server certificate for localhost, 127.0.0.1 and the world's hosts."""
    os.makedirs(mappe, exist_ok=True)
    ca_nokkel, ca = os.path.join(mappe, "ca.key"), os.path.join(mappe, "ca.pem")
    nokkel, sert = os.path.join(mappe, "server.key"), os.path.join(mappe, "server.pem")
    kurve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]

    def kjor(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    kjor("req", "-x509", *kurve, "-keyout", ca_nokkel, "-out", ca, "-days", "30",
         "-subj", "/CN=VMT strimhent testrot",
         "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    navn = list(dict.fromkeys(FASTE_NAVN + verter))
    san = ",".join(["IP:127.0.0.1"] + ["DNS:" + n for n in navn if not n.replace(".", "").isdigit()])
    utvidelser = os.path.join(mappe, "server.ext")
    with open(utvidelser, "w") as f:
        f.write("basicConstraints=CA:FALSE\n")
        f.write("keyUsage=critical,digitalSignature,keyEncipherment\n")
        f.write("extendedKeyUsage=serverAuth\n")
        f.write("subjectKeyIdentifier=hash\n")
        f.write("authorityKeyIdentifier=keyid,issuer\n")
        f.write("subjectAltName=" + san + "\n")
    csr = os.path.join(mappe, "server.csr")
    kjor("req", "-new", *kurve, "-keyout", nokkel, "-out", csr, "-subj", "/CN=localhost")
    kjor("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_nokkel, "-CAcreateserial",
         "-out", sert, "-days", "30", "-extfile", utvidelser)
    return sert, nokkel


def lag_tjener(verden, logg, skjema, kontekst=None, forsinkelse=0.0, tilkobling=0.0, regler=None):
    klasse = type(
        "Behandler_" + skjema,
        (Behandler,),
        {
            "verden": verden,
            "logg": logg,
            "skjema": skjema,
            "forsinkelse": forsinkelse,
            "tilkobling": tilkobling,
            "regler": regler or Regler(None),
        },
    )
    tjener = Tjener(("127.0.0.1", 0), klasse)
    if kontekst is not None:
        tjener.socket = kontekst.wrap_socket(tjener.socket, server_side=True, do_handshake_on_connect=False)
    return tjener


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--world", action="append", default=[], help="world folder (repeatable; later ones win)")
    p.add_argument("--port-file", help='writes "http_port https_port" once listening')
    p.add_argument("--log", help="one JSON object per request")
    p.add_argument("--cert-dir", help="where the test CA (ca.pem) and server certificate are made")
    p.add_argument("--delay-ms", type=float, default=0, help="waits this long before answering every request")
    p.add_argument(
        "--connect-delay-ms", type=float, default=0, help="waits this long more before the first answer on a connection"
    )
    p.add_argument("--rules", help="JSON file of misbehaviour rules for ordinary paths, read again when it changes")
    a = p.parse_args()

    if not a.world:
        a.world = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "world")]
    verden = Verden(a.world)
    logg = Logg(a.log)

    sertmappe = a.cert_dir or tempfile.mkdtemp(prefix="falsk-tjener-")
    sert, nokkel = lag_sertifikat(sertmappe, verden.verter())
    kontekst = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    kontekst.load_cert_chain(sert, nokkel)

    forsinkelse = max(0.0, a.delay_ms) / 1000.0
    tilkobling = max(0.0, a.connect_delay_ms) / 1000.0
    regler = Regler(a.rules)
    vanlig = lag_tjener(verden, logg, "http", forsinkelse=forsinkelse, tilkobling=tilkobling, regler=regler)
    sikker = lag_tjener(verden, logg, "https", kontekst, forsinkelse, tilkobling, regler)
    verden.http_port = vanlig.server_address[1]
    verden.https_port = sikker.server_address[1]

    for t in (vanlig, sikker):
        threading.Thread(target=t.serve_forever, daemon=True).start()

    if a.port_file:
        tmp = a.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d %d\n" % (verden.http_port, verden.https_port))
        os.replace(tmp, a.port_file)
    else:
        print("%d %d" % (verden.http_port, verden.https_port), flush=True)

    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
