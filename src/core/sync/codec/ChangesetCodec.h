#pragma once

#include "base/framework/VellisError.h"
#include "replication/CrdtChangeset.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace vellis {

// A payload whose "v" is not the number 1. Carries the value found, null when there was none.
class UnsupportedVersionError : public VellisError {
public:
    UnsupportedVersionError(const char* kind, nlohmann::ordered_json version);
    const nlohmann::ordered_json& version() const { return _version; }

private:
    nlohmann::ordered_json _version;
};

class UnsupportedChangesetVersion : public UnsupportedVersionError {
public:
    explicit UnsupportedChangesetVersion(nlohmann::ordered_json version)
        : UnsupportedVersionError("UnsupportedChangesetVersion", std::move(version)) {}
    const char* typeName() const override { return "UnsupportedChangesetVersion"; }
};

class UnsupportedSnapshotVersion : public UnsupportedVersionError {
public:
    explicit UnsupportedSnapshotVersion(nlohmann::ordered_json version)
        : UnsupportedVersionError("UnsupportedSnapshotVersion", std::move(version)) {}
    const char* typeName() const override { return "UnsupportedSnapshotVersion"; }
};

// A payload that decompressed but is not UTF-8 JSON holding one object.
VELLIS_DECLARE_ERROR(ChangesetPayloadError, VellisError);

// The compressed payload of a sync-log item: gzip of {"v":1,"tables":{...}}. Encoding fails only
// for a blob value, which no replicated table holds.
struct ChangesetCodec {
    static QByteArray encode(const CrdtChangeset& changeset);
    // Also accepts the older bare table map without "v". Throws UnsupportedChangesetVersion or the
    // failing layer's error (GzipError, ChangesetPayloadError, ChangesetFormatException,
    // HlcFormatException).
    static CrdtChangeset decode(const QByteArray& compressed);
};

// A snapshot: the same bytes as a changeset, but "v" must be there and be 1.
struct SnapshotCodec {
    static QByteArray encode(const CrdtChangeset& changeset);
    static CrdtChangeset decode(const QByteArray& compressed);
};

}  // namespace vellis
