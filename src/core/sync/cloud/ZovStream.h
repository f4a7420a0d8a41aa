#pragma once

#include "core/sync/SyncApiOptions.h"
#include "core/sync/cloud/ZovCancelToken.h"
#include "core/sync/cloud/ZovEvents.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;

namespace vellis {

// One cloud request answered by an event stream: either a JSON body or a multipart form.
struct ZovStreamRequest {
    QString path;
    QString token;
    std::optional<QByteArray> jsonBody;
    std::unique_ptr<QHttpMultiPart> form;
    // Called with the bytes of the form handed to the connection so far and the form's length.
    std::function<void(qint64, qint64)> onUploadProgress;
};

// Sends the request on an HTTP client of its own, bound to the cancel token while it runs, and
// reads the answer's events as they arrive. The client is unbound and closed on every way out.
// Fails with SyncApiException (status 0 without an answer or once cancelled; the status and the
// body's error from 400 on; 502 for an "error" event), SyncApiFormatError for a stream that is not
// UTF-8 and SyncApiTypeError for a field of the wrong type. No callback runs after cancel().
QCoro::Task<> sendAndConsumeZovStream(QUrl baseAddress, SyncApiOptions options, ZovStreamRequest request,
                                      std::shared_ptr<ZovCancelToken> cancelToken, ZovEventHandlers handlers);

}  // namespace vellis
