#!/usr/bin/env python3
"""A small HTTP/1.1 server for the client tests, standard library only.

It listens on free ports of 127.0.0.1: one plain, and one TLS port per certificate in
this folder (good, wronghost, expired, selfsigned). The first line on stdout is a JSON
object naming the ports. Each route shapes the answer the way a test needs it (split
packets, chunks, redirects, slow or broken servers), and /unison keeps save files as a
save-exchange server would. /last answers the previous request's raw bytes.
"""
import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
state = {"last": b"", "files": {}, "lock": threading.Lock()}


def read_request(conn, pending):
    while b"\r\n\r\n" not in pending:
        data = conn.recv(65536)
        if not data:
            return None, b""
        pending += data
    head, rest = pending.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        data = conn.recv(65536)
        if not data:
            return None, b""
        rest += data
    return head + b"\r\n\r\n" + rest[:length], rest[length:]


def answer(conn, status, body, headers=()):
    text = "HTTP/1.1 %d Status\r\nContent-Length: %d\r\n" % (status, len(body))
    for name, value in headers:
        text += "%s: %s\r\n" % (name, value)
    conn.sendall(text.encode() + b"\r\n" + body)


def slowly(conn, pieces, pause=0.02):
    for piece in pieces:
        conn.sendall(piece)
        time.sleep(pause)


def unison(conn, request, query):
    mode = query.get("mode", [""])[0]
    files = state["files"]
    if request.startswith(b"POST"):
        head, body = request.split(b"\r\n\r\n", 1)
        boundary = head.split(b"boundary=", 1)[1].split(b"\r\n", 1)[0]
        fields = {}
        for part in body.split(b"--" + boundary)[1:-1]:
            header, _, content = part[2:-2].partition(b"\r\n\r\n")
            marker = header.find(b'name="')
            if marker >= 0:
                name = header[marker + 6:header.index(b'"', marker + 6)].decode()
                fields[name] = content
        if fields.get("pass") != b"secret":
            return answer(conn, 200, b"NG,wrong password")
        if fields.get("id") == b"upbad":
            return answer(conn, 200, b"WHAT")
        files[fields["filename"]] = (int(fields["filetime"]), fields["file"])
        return answer(conn, 200, b"OK")
    appname = query.get("appname", [""])[0]
    name = query.get("filename", [""])[0].encode("latin-1")
    if appname == "broken":
        return answer(conn, 200, b"OK")
    if query.get("pass", [""])[0] != "secret":
        return answer(conn, 200, b"NG,wrong password")
    if mode == "info":
        return answer(conn, 200, b"OK,%d" % files.get(name, (0, b""))[0])
    if mode == "down":
        if appname == "cut":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial")
            conn.close()
            return
        return answer(conn, 200, files.get(name, (0, b""))[1])
    return answer(conn, 200, b"NG,unknown mode")


def serve(conn):
    pending = b""
    while True:
        request, pending = read_request(conn, pending)
        if request is None:
            return
        target = request.split(b" ")[1].decode("latin-1")
        path, _, query_text = target.partition("?")
        query = urllib.parse.parse_qs(query_text, encoding="latin-1")
        if path != "/last":
            with state["lock"]:
                state["last"] = request
        if path == "/echo":
            answer(conn, 200, request)
        elif path == "/last":
            answer(conn, 200, state["last"])
        elif path == "/chunked":
            slowly(conn, [b"HTTP/1.1 200 OK\r\nTransfer-", b"Encoding: chunked\r\n\r\n7\r", b"\nHello, \r\n8",
                          b"\r\nchunked \r\n5\r\nworld\r", b"\n0\r\n\r\n"])
        elif path == "/fixed":
            body = b"0123456789" * 10
            slowly(conn, [b"HTTP/1.1 200 OK\r\nContent-Length: 100\r", b"\n\r\n" + body[:33], body[33:70],
                          body[70:]])
        elif path == "/news":
            answer(conn, 200, b"The bridge opens on Sunday")
        elif path == "/empty":
            answer(conn, 200, b"")
        elif path == "/status":
            code = int(query["code"][0])
            answer(conn, code, b"status %d" % code)
        elif path == "/redirect":
            answer(conn, int(query.get("code", ["302"])[0]), b"moved", [("Location", query.get("to", ["/redirect"])[0])])
        elif path == "/big":
            size = int(query["size"][0])
            answer(conn, 200, bytes(i % 251 for i in range(size)))
        elif path == "/close":
            answer(conn, 200, b"closing", [("Connection", "close")])
            return
        elif path == "/close-early":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b")
            return
        elif path == "/never":
            while conn.recv(65536):
                pass
            return
        elif path == "/slow":
            for byte in b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello":
                conn.sendall(bytes([byte]))
                time.sleep(1.0)
        elif path == "/hugeheader":
            conn.sendall(b"HTTP/1.1 200 OK\r\nX-Pad: ")
            block = b"a" * 65536
            for _ in range(16384):  # up to a gigabyte, or until the client hangs up
                conn.sendall(block)
            return
        elif path == "/unison":
            unison(conn, request, query)
        else:
            answer(conn, 404, b"no such route")


def accept_loop(listener, context):
    while True:
        conn, _ = listener.accept()

        def run(conn=conn):
            try:
                if context is not None:
                    conn = context.wrap_socket(conn, server_side=True)
                serve(conn)
            except (OSError, ssl.SSLError, ValueError, IndexError, KeyError):
                pass
            finally:
                try:
                    conn.close()
                except OSError:
                    pass

        threading.Thread(target=run, daemon=True).start()


def listen(context=None):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    threading.Thread(target=accept_loop, args=(listener, context), daemon=True).start()
    return listener.getsockname()[1]


def tls_context(certificate):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(HERE, certificate), os.path.join(HERE, "server.key"))
    return context


def main():
    ports = {"plain": listen()}
    for name in ("good", "wronghost", "expired", "selfsigned"):
        ports[name] = listen(tls_context(name + ".pem"))
    print(json.dumps(ports), flush=True)
    # The tests close stdin when they are done; the server ends with them.
    sys.stdin.read()


if __name__ == "__main__":
    main()
