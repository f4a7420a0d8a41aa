#include "core/sync/codec/Gzip.h"

#include <zlib.h>

#include <limits>
#include <vector>

namespace vellis {
namespace {

constexpr int kLevel = 6;
constexpr int kGzipWindowBits = 15 + 16;  // 15-bit window, gzip wrapper
constexpr int kMemoryLevel = 8;
constexpr int kChunk = 64 * 1024;

Bytef* bytesOf(const QByteArray& bytes) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
}

void checkFits(const QByteArray& input) {
    if (input.size() > qsizetype(std::numeric_limits<uInt>::max()))
        throw GzipError(QStringLiteral("gzip input too large"));
}

// Inflates one whole gzip stream, handing each piece of output to sink, and answers the output's
// length. Throws GzipError for a damaged or truncated stream or one followed by other bytes, and
// GzipTooLargeError as soon as the output passes maxBytes.
template <class Sink>
qint64 inflateWhole(const QByteArray& compressed, qint64 maxBytes, Sink&& sink) {
    checkFits(compressed);
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        throw GzipError(QStringLiteral("gzip: could not start decompression"));
    const struct Ender {
        z_stream& stream;
        ~Ender() { inflateEnd(&stream); }
    } ender{stream};
    stream.next_in = bytesOf(compressed);
    stream.avail_in = uInt(compressed.size());
    std::vector<char> chunk(kChunk);
    qint64 produced = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = kChunk;
        result = inflate(&stream, Z_NO_FLUSH);
        const qsizetype written = kChunk - qsizetype(stream.avail_out);
        produced += written;
        if (produced > maxBytes)
            throw GzipTooLargeError(QStringLiteral("gzip: the payload expands past %1 bytes").arg(maxBytes));
        if (result != Z_OK && result != Z_STREAM_END) {
            // Z_BUF_ERROR with input left over cannot happen with a fresh output chunk; without
            // input left it means the stream ended early.
            throw GzipError(result == Z_BUF_ERROR ? QStringLiteral("gzip: truncated stream")
                                                  : QStringLiteral("gzip: damaged stream"));
        }
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            throw GzipError(QStringLiteral("gzip: truncated stream"));
        sink(chunk.data(), written);
    }
    if (stream.avail_in != 0) throw GzipError(QStringLiteral("gzip: bytes after the end of the stream"));
    return produced;
}

// The length a gzip member's trailer states (modulo 2^32, so exact for anything within the bound).
qint64 statedLength(const QByteArray& compressed) {
    if (compressed.size() < 4) return 0;
    const auto* tail = reinterpret_cast<const unsigned char*>(compressed.constData() + compressed.size() - 4);
    return qint64(quint32(tail[0]) | quint32(tail[1]) << 8 | quint32(tail[2]) << 16 | quint32(tail[3]) << 24);
}

}  // namespace

QByteArray gzipCompress(const QByteArray& plain) {
    checkFits(plain);
    z_stream stream{};
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw GzipError(QStringLiteral("gzip: could not start compression"));
    stream.next_in = bytesOf(plain);
    stream.avail_in = uInt(plain.size());
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(plain.size()))));
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw GzipError(QStringLiteral("gzip: compression failed"));
    out.truncate(written);
    return out;
}

QByteArray gzipDecompress(const QByteArray& compressed, qint64 maxBytes) {
    const qint64 stated = statedLength(compressed);
    if (stated > maxBytes)
        throw GzipTooLargeError(QStringLiteral("gzip: the payload states more than %1 bytes").arg(maxBytes));
    // A whole stream within the bound states its length exactly, so output past the stated length
    // is a lie: it is refused there, and no more than the stated length is ever held.
    QByteArray out;
    out.reserve(stated);
    inflateWhole(compressed, stated, [&out](const char* piece, qsizetype size) { out.append(piece, size); });
    return out;
}

}  // namespace vellis
