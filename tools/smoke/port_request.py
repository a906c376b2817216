#!/usr/bin/env python3
# Sends one request to the running program's port interface, as another
# program would, and prints the answer; exits 0 when it was accepted ("A|").
#
#   python3 tools/smoke/port_request.py "I|112"      (XDG_RUNTIME_DIR as the program's)
import os
import socket
import sys

s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], "senderix_api2"))
s.sendall((sys.argv[1] + "\n").encode())
r = b""
while True:
    b = s.recv(512)
    if not b:
        break
    r += b
print(r.decode().strip())
sys.exit(0 if r.startswith(b"A|") else 1)
