#!/usr/bin/env python3
"""A web server on 127.0.0.1 for the start-up checks that answers every GET
with one text, after a delay; it appends each request's path to
FOLDER/peticiones.txt and writes its port to FOLDER/puerto once it listens
(see sx_server_port).

    servidor_texto.py FOLDER SECONDS TEXT
"""
import http.server
import os
import sys
import time

carpeta, espera, texto = sys.argv[1], float(sys.argv[2]), sys.argv[3].encode()


class Respuesta(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(carpeta + "/peticiones.txt", "a") as f:
            f.write(self.path + "\n")
        time.sleep(espera)
        self.send_response(200)
        self.send_header("Content-Length", str(len(texto)))
        self.end_headers()
        self.wfile.write(texto)

    def log_message(self, *a):
        pass


s = http.server.HTTPServer(("127.0.0.1", 0), Respuesta)
with open(carpeta + "/puerto.tmp", "w") as f:
    f.write(str(s.server_address[1]))
os.rename(carpeta + "/puerto.tmp", carpeta + "/puerto")
s.serve_forever()
