#include "app/QuitQuestions.h"

#include "app/AppTexts.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureController.h"
#include "features/notes/editor/UnsavedEditsQuestion.h"

#include <QPointer>

namespace vellis {

CloseQuestionSource runningCaptureQuestion(ProviderContainer& container) {
    return [owner = QPointer<ProviderContainer>(&container)]() -> std::optional<CloseQuestion> {
        if (!owner) return std::nullopt;
        const CaptureStage stage = owner->read(captureControllerProvider)->state().stage;
        if (stage == CaptureStage::recording)
            return CloseQuestion{apptexts::quitWhileRecordingTitle, apptexts::quitWhileRecordingMessage,
                                 apptexts::quitConfirm};
        if (stageIsProcessing(stage))
            return CloseQuestion{apptexts::quitWhileProcessingTitle, apptexts::quitWhileProcessingMessage,
                                 apptexts::quitConfirm};
        return std::nullopt;
    };
}

WindowCloseGuard* guardQuitting(QWidget* window, ProviderContainer& container) {
    auto* guard = new WindowCloseGuard(window, container);
    guard->addQuestion(unsavedEditsQuestion(window));
    guard->addQuestion(runningCaptureQuestion(container));
    return guard;
}

}  // namespace vellis
