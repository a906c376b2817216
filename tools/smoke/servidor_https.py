#!/usr/bin/env python3
"""A loopback HTTPS server for the tests: serves the files of a folder.

servidor_https.py FOLDER CERT KEY PORT_FILE LOG_FILE

Listens on 127.0.0.1 on a free port, which it writes to PORT_FILE once it
listens; every request's path (query included) is appended to LOG_FILE
before it is answered. A missing file gets a 404 with an HTML error page.
"""
import functools
import http.server
import os
import ssl
import sys


def main():
    raiz, cert, clave, fichero_puerto, registro = sys.argv[1:6]

    class Manejador(http.server.SimpleHTTPRequestHandler):
        def do_GET(self):
            with open(registro, "a", encoding="utf-8") as f:
                f.write(self.path + "\n")
            super().do_GET()

        def log_message(self, *args):
            pass

    servidor = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Manejador, directory=raiz))
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(cert, clave)
    servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
    temporal = fichero_puerto + ".tmp"
    with open(temporal, "w", encoding="utf-8") as f:
        f.write(str(servidor.server_address[1]))
    os.rename(temporal, fichero_puerto)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
