#pragma once

#include "CaptureControllerFixture.h"
#include "ScriptedCloudProcessing.h"

#include <QList>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace vellis::testing {

// A capture controller on the cloud road: signed in, cloud processing on and agreed to, the cloud
// entry answered by the scripted service on real timers. It records every stage and draft.
class CaptureCloudFixture : public CaptureControllerFixture {
protected:
    CaptureCloudFixture();

    // A transcription that uploads `bytes`, reports its chunks and then the transcript.
    static QList<CloudStep> transcribing(const QString& transcript, qint64 bytes = 4'000,
                                         std::optional<nlohmann::ordered_json> stats = std::nullopt);
    // A structuring run that streams the pieces and ends with the summary and statistics.
    static QList<CloudStep> structuring(const QStringList& pieces, const QString& summary = {},
                                        std::optional<nlohmann::ordered_json> stats = std::nullopt);

    // Records two seconds of voice and stops; the id of the recording's note.
    QString recordAndStop();
    void import(const QString& path, std::optional<QString> redoNoteId = std::nullopt,
                AudioImportOptions options = {});
    // A finished (or pending) note in the first notebook, whose recording lies in the app's
    // audio folder.
    QString storedNote(const QString& title, bool pending, std::optional<QString> transcript,
                       bool withRecording = true, std::optional<qint64> audioDurationMs = 1'000);

    std::shared_ptr<ScriptedCloudProcessing> cloud = std::make_shared<ScriptedCloudProcessing>();
    QList<CaptureStage> stages;
    QStringList drafts;
    QList<CaptureState> states;
};

QStringList textsOf(const QList<NoteBlock>& blocks);

}  // namespace vellis::testing
