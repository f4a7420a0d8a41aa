#pragma once

#include "core/framework/CaptureGeneration.h"
#include "core/framework/Provider.h"
#include "core/framework/StateHolder.h"
#include "features/capture/CaptureState.h"

namespace vellis {

// The one capture of the program: records, imports, transcribes, shapes and saves one note at a
// time and shows its progress as one CaptureState, replaced whole.
class CaptureController : public StateHolder<CaptureState> {
public:
    CaptureController() = default;

    bool isRecording() const { return state().stage == CaptureStage::recording; }
    bool isProcessing() const { return stageIsProcessing(state().stage); }

    // Read by the capture views. The running capture goes the cloud path.
    bool viaCloud() const { return _viaCloud; }
    // The capture made its own pending note; only such a note is deleted when it is discarded
    // or fails, and only it can be saved for later.
    bool createdNote() const { return _createdNote; }
    // A finished note is transcribed again: it keeps its title and is not marked pending.
    bool retranscribing() const { return _retranscribing; }

    // Every start and every abort of a capture moves it on, so that chains of an older capture
    // stop before they write.
    quint64 generation() const { return _generation.current(); }

    // Runs when the provider entry is disposed: lets go of whatever a capture still holds.
    void cleanUp();

private:
    CaptureGeneration _generation;
    bool _viaCloud = false;
    bool _createdNote = false;
    bool _retranscribing = false;
};

// Lives from its first read for the whole run.
extern const Provider<CaptureController> captureControllerProvider;

}  // namespace vellis
