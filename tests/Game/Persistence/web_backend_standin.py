#!/usr/bin/env python3
"""A stand-in statistics web back-end for the tests: serves canned replies
on 127.0.0.1 and logs every request line.

--replies names a JSON file mapping a page name (the path without its query)
to [status, body]; "/big" answers a body above the client's cap, and every
other page answers 404. The chosen port is written to --port-file once the
server listens; each request line ("GET /page?query") is appended to --log.
"""
import argparse
import json
import os
import ssl
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--replies", required=True)
    parser.add_argument("--tls-cert", help="serve HTTPS with this certificate and key (one PEM file)")
    args = parser.parse_args()

    with open(args.replies, "r", encoding="utf-8") as f:
        replies = json.load(f)

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # Headers and body leave in separate writes; without this each
        # reply waits for the client's delayed acknowledgement.
        disable_nagle_algorithm = True

        def log_message(self, fmt, *values):
            pass

        def record(self, extra=""):
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(f"{self.command} {self.path}{extra}\n")

        def answer(self, status, body):
            data = body.encode("utf-8") if isinstance(body, str) else body
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            self.record()
            page = self.path.split("?", 1)[0]
            if page == "/big":
                self.answer(200, b"x" * (2 * 1024 * 1024))
                return
            status, body = replies.get(page, [404, "not found"])
            self.answer(status, body)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            data = self.rfile.read(length)
            self.record(" " + data.decode("utf-8", "replace").replace("\r", "").replace("\n", "|"))
            self.answer(200, "posted")

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
