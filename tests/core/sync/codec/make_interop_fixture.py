#!/usr/bin/env python3
"""Writes InteropFixture.h: one changeset sealed with Python's gzip and AES-GCM, independently of
the program's own codec. Run once; the output is checked in, so the test never needs Python."""
import base64
import gzip
import json
import os

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

KEY = bytes(range(32))
PAYLOAD = {
    "v": 1,
    "tables": {
        "notebooks": [{
            "id": "nb-1",
            "name": "Notes \u00e9t\u00e9 \U0001F3B5",
            "position": 1000.0,
            "created_at": 5,
            "deleted_at": None,
            "is_deleted": 0,
            "hlc": "2025-03-04T10:15:30.123Z-001A-node-a",
            "node_id": "node-a",
            "modified": "2025-03-04T10:15:30.123Z-001A-node-b",
        }],
        "notes": [],
    },
}

plain = json.dumps(PAYLOAD, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
compressed = gzip.compress(plain, compresslevel=6)
nonce = os.urandom(12)
sealed = nonce + AESGCM(KEY).encrypt(nonce, compressed, None)
text = base64.b64encode(sealed).decode("ascii")

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "InteropFixture.h"), "w") as out:
    out.write("#pragma once\n\n")
    out.write("// Made by make_interop_fixture.py (Python gzip and AES-GCM); do not edit by hand.\n")
    out.write("namespace vellis::testing::interop {\n\n")
    out.write('inline constexpr const char* keyHex = "%s";\n' % KEY.hex())
    out.write('inline constexpr const char* sealedText =\n    "%s";\n\n' % text)
    out.write("}  // namespace vellis::testing::interop\n")
