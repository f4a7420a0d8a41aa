#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/VellisError.h"
#include "replication/Hlc.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vellis {

// A stored sync value that does not read as what was written there.
VELLIS_DECLARE_ERROR(SyncStoreFormatError, VellisError);

// What the sync engine remembers between runs, in the preferences store: how far this device has
// pulled and pushed, whether its first sync is finished, and which account (and sync epoch) those
// watermarks belong to. A value holds nothing but the store, so several over one store agree.
// Failures surface: a store that cannot be read or written throws PreferencesError, a malformed
// value SyncStoreFormatError.
class SyncStore {
public:
    static constexpr const char* cursorKey = "vellis_sync_cursor";
    static constexpr const char* pushCursorKey = "vellis_sync_push_cursor";
    static constexpr const char* pushedHlcKey = "vellis_sync_pushed_hlc";
    static constexpr const char* firstDoneKey = "vellis_sync_first_done";
    static constexpr const char* firstLocalKey = "vellis_sync_first_local";
    static constexpr const char* accountKey = "vellis_sync_account";
    static constexpr const char* accountEpochKey = "vellis_sync_account_epoch";

    explicit SyncStore(PreferencesStore& preferences) : _preferences(preferences) {}

    qint64 lastPulledCursor() const;
    void setLastPulledCursor(qint64 cursor);
    qint64 lastPushCursor() const;
    void setLastPushCursor(qint64 cursor);
    // Nothing means every own row is still to be pushed.
    std::optional<Hlc> lastPushedHlc() const;
    void setLastPushedHlc(const Hlc& hlc);

    bool firstSyncDone() const;
    std::optional<QStringList> firstSyncLocalIds() const;
    void setFirstSyncLocalIds(const QStringList& ids);
    // The done flag goes first, so an interruption leaves the first sync finished.
    void completeFirstSync();

    // The operations below take the store as an argument: nothing in the sync path is
    // process-wide, so two devices can live in one process.

    // Whether an account is bound to this device. A store that cannot be read reads as unbound.
    static bool hasAccount(PreferencesStore& preferences);
    // Removes the five watermarks; the account binding stays.
    static void clearWatermarks(PreferencesStore& preferences);
    // Binds the watermarks to the account and its sync epoch (empty when the service sent none),
    // clearing them when they belonged to another account or to another epoch of this one.
    static void adoptAccount(PreferencesStore& preferences, const QString& email, const QString& epoch);
    // Base64 of the SHA-256 of the e-mail, trimmed and lower-cased.
    static QString accountBinding(const QString& email);

private:
    PreferencesStore& _preferences;
};

}  // namespace vellis
