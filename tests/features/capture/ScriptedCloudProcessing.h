#pragma once

#include "core/sync/cloud/CloudProcessing.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>

namespace vellis::testing {

// One event of a scripted cloud run, sent `delayMs` of real time after the one before.
struct CloudStep {
    enum class Kind { upload, status, chunk, transcript, token, done, refuse, fail, hold };
    Kind kind = Kind::done;
    qint64 first = 0;    // upload: bytes sent; chunk: index
    qint64 second = 0;   // upload: bytes in all; chunk: chunks in all
    QString text;        // status stage, chunk or transcript text, token piece, error text
    int statusCode = 0;  // refuse: the service's status
    CloudProcessingResult result;
    int delayMs = 2;

    static CloudStep upload(qint64 sent, qint64 total) { return {Kind::upload, sent, total}; }
    static CloudStep status(QString stage) { return {Kind::status, 0, 0, std::move(stage)}; }
    static CloudStep chunk(int index, int total, QString text) {
        return {Kind::chunk, index, total, std::move(text)};
    }
    static CloudStep transcript(QString text) { return {Kind::transcript, 0, 0, std::move(text)}; }
    static CloudStep token(QString piece) { return {Kind::token, 0, 0, std::move(piece)}; }
    static CloudStep done(CloudProcessingResult result = {}) {
        CloudStep step{Kind::done};
        step.result = std::move(result);
        return step;
    }
    // Fails with SyncApiException of that status and error text.
    static CloudStep refuse(int status, QString error) {
        return {Kind::refuse, 0, 0, std::move(error), status};
    }
    // Fails with an error that is not the service's.
    static CloudStep fail(QString message) { return {Kind::fail, 0, 0, std::move(message)}; }
    // Waits until the token is cancelled (the call then fails as a closed connection would) or
    // the test releases it.
    static CloudStep hold() { return {Kind::hold}; }
    CloudStep after(int ms) const {
        CloudStep later = *this;
        later.delayMs = ms;
        return later;
    }
};

// The cloud-processing service as capture sees it, answering from scripts on real timers: each
// transcription and each structuring call takes the next script of its kind. It honours the
// cancel token mid-wait: once cancelled, no callback runs and the call fails with status 0, as
// the account's client does when its connection is closed. Calls without a script fail with
// status 0.
class ScriptedCloudProcessing final : public CloudProcessing {
public:
    QCoro::Task<ZovEstimate> zovEstimate() override;
    QCoro::Task<> processCloudTranscribe(CloudTranscribeArgs args) override;
    QCoro::Task<> processCloudStructure(CloudStructureArgs args) override;

    // Lets every held step go on.
    void releaseHeld() { ++_releases; }

    std::deque<QList<CloudStep>> transcribeScripts;
    std::deque<QList<CloudStep>> structureScripts;
    ZovEstimate estimate;
    int estimateDelayMs = 2;
    std::optional<int> estimateRefusal;  // the estimate fails with this status

    QList<CloudTranscribeArgs> transcribeCalls;
    QList<CloudStructureArgs> structureCalls;
    int estimateCalls = 0;
    int estimatesAnswered = 0;
    int runsEnded = 0;      // calls of either kind that have completed or failed
    int cancelledRuns = 0;  // calls that ended because their token was cancelled
    int holding = 0;        // calls waiting in a held step now

private:
    struct Callbacks;
    QCoro::Task<> play(QList<CloudStep> script, std::shared_ptr<ZovCancelToken> token, Callbacks callbacks);

    int _releases = 0;
};

}  // namespace vellis::testing
