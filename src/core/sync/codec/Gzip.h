#pragma once

#include "base/framework/VellisError.h"

#include <QByteArray>

namespace vellis {

// A gzip stream that is truncated, damaged or not gzip at all.
VELLIS_DECLARE_ERROR(GzipError, VellisError);
// A gzip stream that expands past the bound the caller allows.
VELLIS_DECLARE_ERROR(GzipTooLargeError, GzipError);

// The most a sync payload may expand to. The largest real payload is a snapshot: every row of the
// library as JSON text (notes with their transcripts and summaries, blocks, versions, tombstones,
// and on each row the replication columns). Even a library of tens of thousands of notes, at some
// 20 KB of JSON per note with its blocks and versions, stays in the low hundreds of MiB, and a
// changeset holds at most 600 rows, far less; the settings blob is not compressed at all. Beyond
// this figure lies only a hostile or broken payload, which would also cost the decoder several
// times its size to parse.
inline constexpr qint64 kMaxSyncPayloadBytes = qint64(512) * 1024 * 1024;

// One gzip member (RFC 1952): deflate level 6, 15-bit window, memory level 8, default strategy.
QByteArray gzipCompress(const QByteArray& plain);
// Throws GzipError unless the input is one whole gzip stream, and GzipTooLargeError when it
// expands past maxBytes. The stream is inflated once without keeping anything to learn its
// length, so a stream that is damaged or too large is refused having allocated nothing for its
// output; only a stream that will be accepted gets its one buffer of exactly its size.
QByteArray gzipDecompress(const QByteArray& compressed, qint64 maxBytes = kMaxSyncPayloadBytes);

}  // namespace vellis
