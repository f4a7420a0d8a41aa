#pragma once

#include "core/sync/crypto/SecretBytes.h"
#include "replication/CrdtChangeset.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace vellis {

// Invalid base64 where a sealed payload was expected.
VELLIS_DECLARE_ERROR(SealedTextError, VellisError);

// The items of one pull page that opened, in order, and the text of the failure that stopped
// the opening (nothing when every item opened).
struct OpenedPage {
    std::vector<CrdtChangeset> changesets;
    std::optional<QString> error;
};

// The text the service stores: base64 of the sync key's sealed blob of the compressed payload.
// The plain functions run where they are called; the *OffMain ones each run in a one-shot
// background worker, with the key and the data copied in and the result copied out.
struct SealedPayloads {
    static QString sealChangeset(const SecretBytes& syncKey, const CrdtChangeset& changeset);
    static QString sealSnapshot(const SecretBytes& syncKey, const CrdtChangeset& changeset);
    // Never throws for a bad item: stops at the first and reports its text.
    static OpenedPage openPage(const SecretBytes& syncKey, const QStringList& texts);
    // Throws the failing layer's error.
    static CrdtChangeset openSnapshot(const SecretBytes& syncKey, const QString& text);

    static QCoro::Task<QString> sealChangesetOffMain(SecretBytes syncKey, CrdtChangeset changeset);
    static QCoro::Task<QString> sealSnapshotOffMain(SecretBytes syncKey, CrdtChangeset changeset);
    static QCoro::Task<OpenedPage> openPageOffMain(SecretBytes syncKey, QStringList texts);
    static QCoro::Task<CrdtChangeset> openSnapshotOffMain(SecretBytes syncKey, QString text);
};

}  // namespace vellis
