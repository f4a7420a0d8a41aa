#include "core/sync/settings/SettingsBlob.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;

constexpr int blobVersion = 2;

Json jsonOf(const PreferenceRow& row, const QVariant& value) {
    if (value.isNull()) return nullptr;
    switch (row.kind) {
        case PreferenceKind::flag:
            return value.toBool();
        case PreferenceKind::integer:
            return value.toLongLong();
        case PreferenceKind::real:
            return value.toDouble();
        case PreferenceKind::text:
        case PreferenceKind::name:
            break;
    }
    return value.toString().toStdString();
}

const Json* present(const Json& blob, const char* key) {
    const auto found = blob.find(key);
    if (found == blob.end() || found->is_null()) return nullptr;
    return &*found;
}

[[noreturn]] void wrongType(const char* key) {
    throw SettingsBlobTypeError(QStringLiteral("The settings value \"%1\" has the wrong type.").arg(key));
}

// Truncated toward zero and held inside int, so the holder's own clamping decides.
qint64 wholeNumber(double value) {
    return qint64(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                             double(std::numeric_limits<int>::max())));
}

// The blob's value of the row in the row's form; nothing when it is absent or null, or a name
// the row does not know.
std::optional<QVariant> pulledValue(const Json& blob, const PreferenceRow& row) {
    const Json* value = present(blob, row.syncKey);
    if (!value) return std::nullopt;
    switch (row.kind) {
        case PreferenceKind::flag:
            if (!value->is_boolean()) wrongType(row.syncKey);
            return QVariant(value->get<bool>());
        case PreferenceKind::integer:
            if (!value->is_number()) wrongType(row.syncKey);
            return QVariant(wholeNumber(value->get<double>()));
        case PreferenceKind::real:
            if (!value->is_number()) wrongType(row.syncKey);
            return preferenceValue(row, value->get<double>());
        case PreferenceKind::text:
        case PreferenceKind::name:
            break;
    }
    if (!value->is_string()) wrongType(row.syncKey);
    const QString text = QString::fromStdString(value->get<std::string>());
    if (row.kind == PreferenceKind::name && !row.knowsName(text)) return std::nullopt;
    return QVariant(text);
}

void applyRows(const Json& blob, SyncedSettingsPort& settings, PreferenceTable table, SyncRule rule) {
    for (const PreferenceRow* row : table) {
        if (row->sync != rule) continue;
        if (const std::optional<QVariant> value = pulledValue(blob, *row)) settings.apply(*row, *value);
    }
}

// Only text is taken: null returns the preference to its built-in value, another type is skipped.
void applyVersion2Rows(const Json& blob, SyncedSettingsPort& settings, PreferenceTable table) {
    for (const PreferenceRow* row : table) {
        if (row->sync != SyncRule::fromVersion2) continue;
        const auto found = blob.find(row->syncKey);
        if (found == blob.end()) continue;
        if (found->is_null())
            settings.apply(*row, QVariant());
        else if (found->is_string())
            settings.apply(*row, QString::fromStdString(found->get<std::string>()));
    }
}

}  // namespace

QByteArray settingsBlobText(SyncedSettingsPort& settings, PreferenceTable table) {
    Json blob{{"v", blobVersion}};
    for (const PreferenceRow* row : table)
        if (row->syncKey) blob[row->syncKey] = jsonOf(*row, settings.current(*row));
    return QByteArray::fromStdString(blob.dump());
}

void applySettingsBlob(const Json& blob, SyncedSettingsPort& settings, PreferenceTable table) {
    applyRows(blob, settings, table, SyncRule::inOrder);
    applyRows(blob, settings, table, SyncRule::afterOthers);

    // Version 1 blobs carried no prompts; their absence there must not reset this device's.
    const Json* version = present(blob, "v");
    if (version && !version->is_number()) wrongType("v");
    if (!version || wholeNumber(version->get<double>()) <= 1) return;
    applyVersion2Rows(blob, settings, table);
}

}  // namespace vellis
