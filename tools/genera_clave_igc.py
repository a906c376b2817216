#!/usr/bin/env python3
"""Generates the RSA key pair that signs the program's IGC files.

Run once; the output (a C++ source) is kept in formats/Clave_igc.cpp. Every
copy of the program carries the same pair, so a file signed by one verifies on
all. Running it again makes a new pair: files signed before would no longer
verify, so do not replace the stored key.

Layout: eight unsigned big-endian integers, n (128 bytes), e (8), p (64),
q (64), d (128), d mod (p - 1) (64), d mod (q - 1) (64), q^-1 mod p (64).
"""
import sys

from cryptography.hazmat.primitives.asymmetric import rsa


def main():
    clave = rsa.generate_private_key(public_exponent=65537, key_size=1024)
    pr = clave.private_numbers()
    pu = pr.public_numbers
    partes = [("n", pu.n, 128), ("e", pu.e, 8), ("p", pr.p, 64), ("q", pr.q, 64),
              ("d", pr.d, 128), ("d mod (p - 1)", pr.dmp1, 64), ("d mod (q - 1)", pr.dmq1, 64),
              ("q^-1 mod p", pr.iqmp, 64)]
    out = sys.stdout
    out.write('#include "Firma_igc.h"\n\n')
    out.write("// Generated once by tools/genera_clave_igc.py; never replace it: files signed\n")
    out.write("// with it would no longer verify.\n")
    out.write("const uint8_t Clave_RSA_IGC[kLongitudClaveRSA] = {\n")
    for nombre, valor, n in partes:
        out.write("    // %s\n" % nombre)
        b = valor.to_bytes(n, "big")
        for i in range(0, n, 16):
            out.write("    " + " ".join("0x%02X," % x for x in b[i:i + 16]) + "\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
