#pragma once

#include "core/framework/VellisError.h"

#include <QByteArray>

namespace vellis {

// A gzip stream that is truncated, damaged or not gzip at all.
VELLIS_DECLARE_ERROR(GzipError, VellisError);

// One gzip member (RFC 1952): deflate level 6, 15-bit window, memory level 8, default strategy.
QByteArray gzipCompress(const QByteArray& plain);
// Throws GzipError unless the input is one whole gzip stream.
QByteArray gzipDecompress(const QByteArray& compressed);

}  // namespace vellis
