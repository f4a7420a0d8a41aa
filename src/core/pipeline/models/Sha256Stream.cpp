#include "core/pipeline/models/Sha256Stream.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace vellis {

struct Sha256Stream::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

namespace {

void begin(EVP_MD_CTX* digest) {
    if (!digest || EVP_DigestInit_ex(digest, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("OpenSSL cannot start a SHA-256 digest");
}

}  // namespace

Sha256Stream::Sha256Stream() : _context(std::make_unique<Context>()) {
    begin(_context->digest);
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::update(const char* data, qsizetype size) {
    if (size <= 0) return;
    if (EVP_DigestUpdate(_context->digest, data, static_cast<size_t>(size)) != 1)
        throw std::runtime_error("OpenSSL cannot update a SHA-256 digest");
}

QString Sha256Stream::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(_context->digest, digest, &length) != 1)
        throw std::runtime_error("OpenSSL cannot finish a SHA-256 digest");
    begin(_context->digest);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

}  // namespace vellis
