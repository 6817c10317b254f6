#!/usr/bin/python3
"""Serves a directory as an anonymous, read-only FTP site on a free loopback port.

Prints "PORT <n>" on its first line of output once it accepts connections, then serves
until it is killed or its standard input closes. With --tls-cert and --tls-key it speaks
explicit TLS (AUTH TLS) and requires it on the control and the data connections."""

import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", help="also accept this user (user:password)")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--tls-cert", help="PEM certificate: require explicit TLS")
    parser.add_argument("--tls-key", help="PEM private key of --tls-cert")
    parser.add_argument("--refuse-prot", action="store_true",
                        help="answer PROT with 536, as a server that cannot protect data")
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING if args.quiet else logging.INFO,
                        stream=sys.stderr)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.root, perm="elr")
    if args.user:
        name, password = args.user.split(":", 1)
        authorizer.add_user(name, password, args.root, perm="elr")
    handler = FTPHandler
    if args.tls_cert:
        from pyftpdlib.handlers import TLS_FTPHandler

        class TlsHandler(TLS_FTPHandler):
            def ftp_PROT(self, line):
                if args.refuse_prot:
                    self.respond("536 PROT refused by this test site.")
                else:
                    TLS_FTPHandler.ftp_PROT(self, line)

        handler = TlsHandler
        handler.certfile = args.tls_cert
        handler.keyfile = args.tls_key
        handler.tls_control_required = True
        handler.tls_data_required = True
    handler.authorizer = authorizer
    handler.banner = "Marblewing test site ready."
    server = FTPServer((args.host, args.port), handler)
    port = server.socket.getsockname()[1]
    print("PORT %d" % port, flush=True)

    def watch_stdin():
        # The parent closes our standard input when it ends, however it ends.
        sys.stdin.read()
        os._exit(0)

    if not sys.stdin.isatty():
        threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
