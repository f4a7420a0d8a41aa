#pragma once

// Made by make_interop_fixture.py (Python gzip and AES-GCM); do not edit by hand.
namespace vellis::testing::interop {

inline constexpr const char* keyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
inline constexpr const char* sealedText =
    "J7Igla72ceH1o5vfsAezogFyy363LgWQtWU/fkQvNHV4Tc9cJGga/bNSoyDzNzYpvxqXoPoewFeYTxYwxbHdAy3mph4K0B+c3nNX/"
    "1cIr1G8God96rGm16Wm8/EYGwWA9Cztiq9G0EXLwk/WB1IdjeXwudqeqYCA6s0dXJmavrGelT2EH6/70WsJ/"
    "HFwXTEv6KUXTEsUtB9qF6lavc4dpzWeMIl2K6H2eXgrys65YPHAVQ08OSinQTezROMbx75j2fNuNUSpP2GZZ72W3I1Y2lbtR+"
    "rBzQlIrGik9pi6HJAa+Fkh7g==";

}  // namespace vellis::testing::interop
