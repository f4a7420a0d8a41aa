#pragma once

#include "core/sync/cloud/CloudProcessingResult.h"
#include "core/sync/cloud/ZovCancelToken.h"
#include "core/sync/cloud/ZovEstimate.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// The arguments of a transcription: the recording is uploaded, then the service streams the
// transcript back. Callbacks run on the main thread in the order the service sends; none runs
// after the token is cancelled.
struct CloudTranscribeArgs {
    QString audioPath;
    std::shared_ptr<ZovCancelToken> cancelToken;
    bool diarize = false;
    int durationMs = 0;  // 0 when unknown
    QString mode;        // "speed" or "accuracy"
    std::function<void(const CloudProcessingResult&)> onDone;
    std::function<void(const QString& stage)> onStatus;  // optional
    std::function<void(const QString& text)> onTranscript;
    std::function<void(int index, int total, const QString& text)> onTranscriptChunk;  // optional
    std::function<void(qint64 sent, qint64 total)> onUploadProgress;
};

// The arguments of a structuring run: the transcript (or the note's Markdown for a summary) goes
// up, the shaped draft streams back piece by piece.
struct CloudStructureArgs {
    std::shared_ptr<ZovCancelToken> cancelToken;
    std::function<void(const CloudProcessingResult&)> onDone;
    std::function<void(const QString& piece)> onToken;
    QString outline;  // the three prompts in force
    QString prose;
    QString style;  // "outline" or "prose"
    QString summary;
    bool summaryOnly = false;
    QString text;
};

// The cloud-processing operations of the account, as capture uses them. Each call takes a fresh
// access token first and fails with SyncApiException for a failed request (status 0 when no
// answer arrived, 502 for an "error" event, 429 when the service is busy), or with
// AccountStateError when nobody is signed in. A run completes when its event stream has ended.
class CloudProcessing {
public:
    virtual ~CloudProcessing() = default;

    virtual QCoro::Task<ZovEstimate> zovEstimate() = 0;
    virtual QCoro::Task<> processCloudTranscribe(CloudTranscribeArgs args) = 0;
    virtual QCoro::Task<> processCloudStructure(CloudStructureArgs args) = 0;
};

}  // namespace vellis
