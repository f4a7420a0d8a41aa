#pragma once

#include <QByteArray>

namespace vellis {

// The model publisher's Ed25519 public key (32 bytes) this build trusts; set at build time.
QByteArray builtInModelSigningKey();

}  // namespace vellis
