#include "core/sync/codec/ChangesetCodec.h"

#include "core/sync/codec/Gzip.h"

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;

enum class BareForm { accepted, refused };

Json parseObject(const QByteArray& compressed) {
    const QByteArray text = gzipDecompress(compressed);
    Json decoded;
    try {
        // The parser refuses malformed UTF-8 inside strings as well as malformed JSON.
        decoded = Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::exception& error) {
        throw ChangesetPayloadError(
            QStringLiteral("payload is not JSON: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!decoded.is_object()) throw ChangesetPayloadError(QStringLiteral("payload is not a JSON object"));
    return decoded;
}

bool isVersionOne(const Json& version) {
    return version.is_number_integer() ? version.get<std::int64_t>() == 1
                                       : version.is_number_float() && version.get<double>() == 1.0;
}

template <class VersionError>
CrdtChangeset decodePayload(const QByteArray& compressed, BareForm bare) {
    Json decoded = parseObject(compressed);
    const auto version = decoded.find("v");
    if (version == decoded.end()) {
        if (bare == BareForm::refused) throw VersionError(Json(nullptr));
        return parseCrdtChangeset(decoded);
    }
    if (!isVersionOne(*version)) throw VersionError(*version);
    const auto tables = decoded.find("tables");
    if (tables == decoded.end() || !tables->is_object())
        throw ChangesetPayloadError(QStringLiteral("payload member \"tables\" is not an object"));
    return parseCrdtChangeset(*tables);
}

}  // namespace

UnsupportedVersionError::UnsupportedVersionError(const char* kind, nlohmann::ordered_json version)
    : VellisError(QStringLiteral("%1(%2)").arg(
          QString::fromUtf8(kind),
          QString::fromStdString(version.dump(-1, ' ', false, Json::error_handler_t::replace)))),
      _version(std::move(version)) {}

QByteArray ChangesetCodec::encode(const CrdtChangeset& changeset) {
    Json payload = Json::object();
    payload["v"] = 1;
    payload["tables"] = crdtChangesetToJson(changeset);
    // Text from the database is valid UTF-8 already; replace keeps a stray surrogate from failing a push.
    const std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    return gzipCompress(QByteArray::fromStdString(text));
}

CrdtChangeset ChangesetCodec::decode(const QByteArray& compressed) {
    return decodePayload<UnsupportedChangesetVersion>(compressed, BareForm::accepted);
}

QByteArray SnapshotCodec::encode(const CrdtChangeset& changeset) {
    return ChangesetCodec::encode(changeset);
}

CrdtChangeset SnapshotCodec::decode(const QByteArray& compressed) {
    return decodePayload<UnsupportedSnapshotVersion>(compressed, BareForm::refused);
}

}  // namespace vellis
