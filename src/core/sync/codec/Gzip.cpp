#include "core/sync/codec/Gzip.h"

#include <zlib.h>

#include <limits>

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

QByteArray gzipDecompress(const QByteArray& compressed) {
    checkFits(compressed);
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        throw GzipError(QStringLiteral("gzip: could not start decompression"));
    stream.next_in = bytesOf(compressed);
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        const qsizetype before = out.size();
        out.resize(before + kChunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = kChunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + (kChunk - qsizetype(stream.avail_out)));
        if (result == Z_STREAM_END) break;
        // Z_BUF_ERROR with input left over cannot happen with a fresh output chunk; without input
        // left it means the stream ended early.
        if (result != Z_OK) {
            inflateEnd(&stream);
            throw GzipError(result == Z_BUF_ERROR ? QStringLiteral("gzip: truncated stream")
                                                  : QStringLiteral("gzip: damaged stream"));
        }
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            throw GzipError(QStringLiteral("gzip: truncated stream"));
        }
    }
    const bool trailing = stream.avail_in != 0;
    inflateEnd(&stream);
    if (trailing) throw GzipError(QStringLiteral("gzip: bytes after the end of the stream"));
    return out;
}

}  // namespace vellis
