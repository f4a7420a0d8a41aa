#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vellis {

// Answers of the account service, as plain values. Texts a service may leave out read as empty.

struct SessionTokens {
    QString token;
    QString refreshToken;
    QString syncEpoch;
    bool operator==(const SessionTokens&) const = default;
};

struct LoginResult {
    QString token;
    QString refreshToken;
    QString syncEpoch;
    QString kdfParamsJson;
    QString protectedDek;
    QString protectedDekRecovery;
    bool operator==(const LoginResult&) const = default;
};

struct RecoverResult {
    QString token;
    QString refreshToken;
    QString syncEpoch;
    QString kdfParamsJson;
    QString protectedDekRecovery;
    bool operator==(const RecoverResult&) const = default;
};

struct AccountSummary {
    QString email;
    QString syncEpoch;
    bool operator==(const AccountSummary&) const = default;
};

struct SyncLogItem {
    qint64 cursor = 0;
    QString ciphertext;
    bool operator==(const SyncLogItem&) const = default;
};

struct SyncPullPage {
    QList<SyncLogItem> items;
    bool hasMore = false;
    bool snapshotDue = false;
    bool bootstrapRequired = false;
    bool operator==(const SyncPullPage&) const = default;
};

struct AudioBackupItem {
    QString id;
    QString noteId;
    qint64 size = 0;
    bool operator==(const AudioBackupItem&) const = default;
};

struct AudioBackupUpload {
    QString id;
    qint64 size = 0;
    bool operator==(const AudioBackupUpload&) const = default;
};

// What registration and an account reset send: the e-mail code and the account's key material,
// all as the text the key derivation produced.
struct AccountRegistration {
    QString email;
    QString authHash;
    QString kdfParamsJson;
    QString protectedDek;
    QString protectedDekRecovery;
    QString recoveryAuthHash;
    QString code;
};

struct FeedbackSubmission {
    QString category;
    QString message;
    std::optional<QString> appVersion;
    std::optional<QString> platform;
    std::optional<QString> diagnosticLog;
};

}  // namespace vellis
