// The cloud-processing calls of the account-service client.
#include "core/sync/SyncApi.h"

#include "core/sync/MultipartForm.h"
#include "core/sync/SyncApiCalls.h"
#include "core/sync/SyncApiClient.h"
#include "core/sync/cloud/ZovEstimateAnswer.h"
#include "core/sync/cloud/ZovStream.h"

#include <QFile>
#include <QHttpMultiPart>

#include <nlohmann/json.hpp>

namespace vellis {

// Sends the recording as a multipart form and passes the answer's events to the caller's
// callbacks. The arguments are taken by value, so they stay valid in the coroutine's frame until
// they are moved into the request.
QCoro::Task<> SyncApi::processZovTranscribe(CloudTranscribeArgs args, QString token) {
    // The recording is opened first: an unreadable file fails before anything is sent.
    auto file = std::make_unique<QFile>(args.audioPath);
    if (!file->open(QIODevice::ReadOnly))
        throw SyncApiFileError(QStringLiteral("Cannot read %1: %2").arg(args.audioPath, file->errorString()));

    ZovStreamRequest request;
    request.path = QStringLiteral("/zov/transcribe");
    request.token = std::move(token);
    // Form fields are text, so the flag and the duration are spelled out; an unknown duration goes
    // up as "0". The open file is handed over to the form, which has to read it during the upload.
    request.form =
        formWithFields({{"mode", args.mode},
                        {"diarize", args.diarize ? QStringLiteral("true") : QStringLiteral("false")},
                        {"durationMs", QString::number(args.durationMs)}},
                       "audio", std::move(file));
    request.onUploadProgress = std::move(args.onUploadProgress);

    // onToken stays empty here, so "token" events in this stream are dropped.
    ZovEventHandlers handlers;
    handlers.onDone = std::move(args.onDone);
    handlers.onStatus = std::move(args.onStatus);
    handlers.onTranscript = std::move(args.onTranscript);
    handlers.onTranscriptChunk = std::move(args.onTranscriptChunk);
    // Only the options of the shared client are used: the stream runs on a client of its own, so
    // cancelling it closes that one and leaves _client open for other calls.
    co_await sendAndConsumeZovStream(_baseAddress, _client->options(), std::move(request),
                                     std::move(args.cancelToken), std::move(handlers));
}

// Sends the text and prompts as one JSON object and streams the draft back; without a form, the
// stream call posts jsonBody.
QCoro::Task<> SyncApi::processZovStructure(CloudStructureArgs args, QString token) {
    // toStdString() gives UTF-8, as JSON needs, and summaryOnly stays a JSON boolean, unlike the
    // textual flag of the transcription form.
    const nlohmann::ordered_json body{
        {"text", args.text.toStdString()},       {"style", args.style.toStdString()},
        {"outline", args.outline.toStdString()}, {"prose", args.prose.toStdString()},
        {"summary", args.summary.toStdString()}, {"summaryOnly", args.summaryOnly}};
    ZovStreamRequest request;
    request.path = QStringLiteral("/zov/structure");
    request.token = std::move(token);
    request.jsonBody = QByteArray::fromStdString(body.dump());

    ZovEventHandlers handlers;
    handlers.onDone = std::move(args.onDone);
    handlers.onToken = std::move(args.onToken);
    co_await sendAndConsumeZovStream(_baseAddress, _client->options(), std::move(request),
                                     std::move(args.cancelToken), std::move(handlers));
}

// An ordinary request with a single JSON answer, so it goes through the shared client and needs no
// cancel token.
QCoro::Task<ZovEstimate> SyncApi::getZovEstimate(QString token) {
    const nlohmann::ordered_json answer =
        co_await sendJson(_client, {"GET", QStringLiteral("/zov/estimate"), std::move(token)});
    co_return zovEstimateFromAnswer(answer);
}

}  // namespace vellis
