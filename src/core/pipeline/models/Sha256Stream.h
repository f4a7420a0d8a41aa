#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace vellis {

// The SHA-256 of bytes that arrive in pieces, through OpenSSL's EVP layer, which picks the fastest
// code the CPU offers (SHA extensions, AVX2). Model files run to gigabytes, so their digest is
// taken as they stream by rather than by reading them again.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(const char* data, qsizetype size);
    void update(const QByteArray& bytes) { update(bytes.constData(), bytes.size()); }
    // The lower-case hexadecimal digest of everything added; the stream starts afresh after it.
    QString finishHex();

private:
    struct Context;
    std::unique_ptr<Context> _context;
};

}  // namespace vellis
