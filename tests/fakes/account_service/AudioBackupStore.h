#pragma once

#include "fakes/account_service/RecordedRequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellis::testing {

// The audio-backup side of the loopback service: the files each account uploaded, kept as the
// bytes that arrived, with a limit per file (413) and a quota per account (429).
class AudioBackupStore {
public:
    struct Stored {
        QString id;
        QString noteId;
        QByteArray bytes;
    };
    struct Answer {
        int status;
        nlohmann::ordered_json body;  // for every answer but a download
        QByteArray download;          // a download's body
    };

    static bool serves(const QByteArray& method, const QByteArray& endpoint);
    Answer answer(const QString& email, const RecordedRequest& request);

    // Hooks. Zero sets no limit.
    void setFileLimit(qint64 bytes) { _fileLimit = bytes; }
    void setQuota(qint64 bytes) { _quota = bytes; }
    // A stored item as an upload would add it (for lists with ids the client never made).
    void add(const QString& email, Stored item) { _files[email].append(std::move(item)); }

    QList<Stored> files(const QString& email) const { return _files.value(email); }

private:
    Answer upload(QList<Stored>& files, const RecordedRequest& request);

    QHash<QString, QList<Stored>> _files;
    qint64 _fileLimit = 0;
    qint64 _quota = 0;
    int _nextId = 1;
};

}  // namespace vellis::testing
