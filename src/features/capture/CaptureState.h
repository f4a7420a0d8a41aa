#pragma once

#include "core/data/model/NoteStyle.h"
#include "features/capture/CaptureStage.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace vellis {

// The fields a copy replaces; a field left out keeps its value, so an optional field of the state
// cannot be cleared this way, except the active note through clearActiveNote, which wins over an
// activeNoteId given beside it. Whoever must clear the others starts from a fresh state.
struct CaptureStateUpdate {
    std::optional<CaptureStage> stage;
    std::optional<QString> liveTranscript;
    std::optional<QString> shapedDraft;
    std::optional<std::chrono::milliseconds> elapsed;
    std::optional<NoteStyle> style;
    std::optional<qint64> uploadedBytes;
    std::optional<qint64> uploadTotalBytes;
    std::optional<qint64> transcribeEstimateMs;
    std::optional<qint64> prepEstimateMs;
    std::optional<bool> cloudPreparing;
    std::optional<QStringList> cloudTranscriptChunks;
    std::optional<int> transcribeChunkIndex;
    std::optional<int> transcribeChunkTotal;
    std::optional<bool> paused;
    std::optional<QString> savedNoteId;
    std::optional<QString> error;
    std::optional<QString> errorTitle;
    std::optional<bool> cloudBusy;
    std::optional<bool> cloudBusyGlobal;
    std::optional<bool> importTooLong;
    std::optional<bool> importTooLarge;
    std::optional<QString> activeNoteId;
    std::optional<bool> micConnecting;
    std::optional<QString> activeMicLabel;
    std::optional<QString> micNotice;
    std::optional<bool> micSilent;
    bool clearActiveNote = false;
};

// The progress of the one running capture, replaced whole on every change. A default-constructed
// value is the initial state: preparing, nothing recorded, nothing optional set.
struct CaptureState {
    CaptureStage stage = CaptureStage::preparing;
    QString liveTranscript;  // the on-device words revealed so far
    QString shapedDraft;     // the Markdown streamed by the shaping step
    std::chrono::milliseconds elapsed{0};
    NoteStyle style = NoteStyle::outline;
    qint64 uploadedBytes = 0;
    qint64 uploadTotalBytes = 0;
    qint64 transcribeEstimateMs = 0;
    qint64 prepEstimateMs = 0;
    bool cloudPreparing = false;  // uploaded, but the cloud has not started transcribing
    QStringList cloudTranscriptChunks;
    int transcribeChunkIndex = 0;  // counted from 1
    int transcribeChunkTotal = 0;
    bool paused = false;
    std::optional<QString> savedNoteId;  // the finished note, once done
    std::optional<QString> error;
    std::optional<QString> errorTitle;  // none: the capture view's generic heading
    bool cloudBusy = false;
    bool cloudBusyGlobal = false;  // the whole service is at capacity
    bool importTooLong = false;
    bool importTooLarge = false;
    std::optional<QString> activeNoteId;  // the note being written while the capture is active
    bool micConnecting = false;
    QString activeMicLabel;
    std::optional<QString> micNotice;
    bool micSilent = false;

    CaptureState copyWith(const CaptureStateUpdate& update) const;

    // The uploaded share 0..1; none before the size of the upload is known.
    std::optional<double> uploadProgress() const;

    bool operator==(const CaptureState&) const = default;
};

}  // namespace vellis
