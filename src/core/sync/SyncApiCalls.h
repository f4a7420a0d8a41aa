#pragma once

#include "core/sync/SyncApiClient.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace vellis {

class ResponseBodyStream;

// The three ways the account service is called. Each takes its client by value and keeps it alive
// until it ends, and maps every outcome to an answer or a typed failure.

struct JsonCall {
    QByteArray method;
    QString path;
    std::optional<QString> token;  // sent as the bearer token when given
    std::optional<nlohmann::ordered_json> body;
    QueryItems query;
};

// A JSON request; the answer's object (empty for an empty 2xx body).
QCoro::Task<nlohmann::ordered_json> sendJson(std::shared_ptr<SyncApiClient> client, JsonCall call);

// A multipart/form-data POST of one text field and the file at filePath, streamed from the file,
// which is opened before anything is sent.
QCoro::Task<nlohmann::ordered_json> sendMultipart(std::shared_ptr<SyncApiClient> client, QString path,
                                                  QString token, QByteArray fieldName, QString fieldValue,
                                                  QByteArray fileFieldName, QString filePath);

// A GET whose 2xx body is handed over unread.
QCoro::Task<std::unique_ptr<ResponseBodyStream>> openStream(std::shared_ptr<SyncApiClient> client,
                                                            QString path, QString token);

}  // namespace vellis
