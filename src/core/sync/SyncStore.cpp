#include "core/sync/SyncStore.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace vellis {

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

std::optional<QVariant> readOrThrow(PreferencesStore& preferences, const char* name) {
    PreferencesStore::CheckedRead read = preferences.readChecked(key(name));
    if (read.failed) throw PreferencesError(QStringLiteral("could not read %1").arg(key(name)));
    return std::move(read.value);
}

void writeOrThrow(PreferencesStore& preferences, const char* name, const QVariant& value) {
    if (!preferences.write(key(name), value))
        throw PreferencesError(QStringLiteral("could not write %1").arg(key(name)));
}

void removeOrThrow(PreferencesStore& preferences, const char* name) {
    if (!preferences.remove(key(name)))
        throw PreferencesError(QStringLiteral("could not remove %1").arg(key(name)));
}

[[noreturn]] void malformed(const char* name) {
    throw SyncStoreFormatError(QStringLiteral("%1 holds a malformed value").arg(key(name)));
}

qint64 readCursor(PreferencesStore& preferences, const char* name) {
    const std::optional<QVariant> stored = readOrThrow(preferences, name);
    if (!stored) return 0;
    bool ok = false;
    const qint64 cursor = stored->toString().toLongLong(&ok);
    if (!ok) malformed(name);
    return cursor;
}

std::optional<QString> readText(PreferencesStore& preferences, const char* name) {
    const std::optional<QVariant> stored = readOrThrow(preferences, name);
    if (!stored) return std::nullopt;
    if (stored->typeId() != QMetaType::QString) malformed(name);
    return stored->toString();
}

}  // namespace

qint64 SyncStore::lastPulledCursor() const {
    return readCursor(_preferences, cursorKey);
}

void SyncStore::setLastPulledCursor(qint64 cursor) {
    writeOrThrow(_preferences, cursorKey, cursor);
}

qint64 SyncStore::lastPushCursor() const {
    return readCursor(_preferences, pushCursorKey);
}

void SyncStore::setLastPushCursor(qint64 cursor) {
    writeOrThrow(_preferences, pushCursorKey, cursor);
}

std::optional<Hlc> SyncStore::lastPushedHlc() const {
    const std::optional<QString> text = readText(_preferences, pushedHlcKey);
    if (!text) return std::nullopt;
    return Hlc::parse(*text);  // a malformed clock throws HlcFormatException
}

void SyncStore::setLastPushedHlc(const Hlc& hlc) {
    writeOrThrow(_preferences, pushedHlcKey, hlc.toString());
}

bool SyncStore::firstSyncDone() const {
    const std::optional<QVariant> stored = readOrThrow(_preferences, firstDoneKey);
    if (!stored) return false;
    if (stored->typeId() == QMetaType::Bool) return stored->toBool();
    const QString text = stored->toString();
    if (text == u"true") return true;
    if (text == u"false") return false;
    malformed(firstDoneKey);
}

std::optional<QStringList> SyncStore::firstSyncLocalIds() const {
    const std::optional<QString> text = readText(_preferences, firstLocalKey);
    if (!text) return std::nullopt;
    const nlohmann::json decoded = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!decoded.is_array()) malformed(firstLocalKey);
    QStringList ids;
    for (const nlohmann::json& id : decoded) {
        if (!id.is_string()) malformed(firstLocalKey);
        ids << QString::fromStdString(id.get<std::string>());
    }
    return ids;
}

void SyncStore::setFirstSyncLocalIds(const QStringList& ids) {
    nlohmann::json array = nlohmann::json::array();
    for (const QString& id : ids) array.push_back(id.toStdString());
    writeOrThrow(_preferences, firstLocalKey, QString::fromStdString(array.dump()));
}

void SyncStore::completeFirstSync() {
    writeOrThrow(_preferences, firstDoneKey, true);
    removeOrThrow(_preferences, firstLocalKey);
}

bool SyncStore::hasAccount(PreferencesStore& preferences) {
    return preferences.read(key(accountKey)).has_value();
}

void SyncStore::clearWatermarks(PreferencesStore& preferences) {
    for (const char* name : {cursorKey, pushedHlcKey, pushCursorKey, firstDoneKey, firstLocalKey})
        removeOrThrow(preferences, name);
}

QString SyncStore::accountBinding(const QString& email) {
    const QByteArray digest =
        QCryptographicHash::hash(email.trimmed().toLower().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64());
}

void SyncStore::adoptAccount(PreferencesStore& preferences, const QString& email, const QString& epoch) {
    const QString binding = accountBinding(email);
    if (readText(preferences, accountKey) == binding) {
        const std::optional<QString> storedEpoch = readText(preferences, accountEpochKey);
        if (storedEpoch == epoch) return;
        if (storedEpoch) clearWatermarks(preferences);
        writeOrThrow(preferences, accountEpochKey, epoch);
        return;
    }
    clearWatermarks(preferences);
    writeOrThrow(preferences, accountKey, binding);
    writeOrThrow(preferences, accountEpochKey, epoch);
}

}  // namespace vellis
