#pragma once

#include "../../core/pipeline/fakes/FakeSpeechBackend.h"
#include "../../core/pipeline/fakes/ScriptedLlmRuntime.h"
#include "PrivateAppDataFolder.h"
#include "SettingsFixture.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "doubles/FakeNotificationSink.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/settings/RunningCapture.h"
#include "ui/theme/VellisColors.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisSegmented.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>

namespace vellis::testing {

// The settings fixture with the real model service and download controller over the speech
// fakes, the scripted runtime and a fetcher that holds each fetch until the test releases it.
class SettingsModelsFixture : public SettingsFixture {
public:
    SettingsModelsFixture() {
        fetcher->holdFetches = true;
        auto deps = std::make_shared<ModelServiceDependencies>();
        deps->runtime = runtime;
        deps->recognizers = speech.factory();
        deps->fetcher = fetcher;
        deps->files = offlineModelFileGate(loadProbe);
        deps->host = &ModelHost::builtIn();
        container.overrideWith(modelServiceDependenciesProvider, deps);
        container.overrideWith(notificationSinkProvider, std::static_pointer_cast<NotificationSink>(sink));
        container.overrideWith(modelDownloadControllerProvider,
                               std::make_shared<ModelDownloadController>(container, clock));
    }
    ~SettingsModelsFixture() override {
        // Lets every held download end before the fixture goes.
        fetcher->holdFetches = false;
        fetcher->release.fire();
        waitUntil([this] { return downloads()->state().status != ModelDownloadStatus::downloading; });
    }

    std::shared_ptr<ModelDownloadController> downloads() {
        return container.read(modelDownloadControllerProvider);
    }
    std::shared_ptr<CaptureSettingsController> settings() { return container.read(captureSettingsProvider); }

    // Puts the current speech model's files in place, as a finished download leaves them.
    void installTranscriptModel() {
        fetcher->holdFetches = false;
        runTask(downloads()->downloadTranscriptModels());
        fetcher->holdFetches = true;
    }

    // Puts a language model's file in place, as a finished download leaves it.
    void installLanguageModel(LlmModel model) {
        installModelFile(desktopLlmPath(llmSpec(model).fileName));
        container.invalidate(installedLlmsProvider);
        container.invalidate(languageModelFileProvider);
        waitForEntry(installedLlmsProvider);
        waitForEntry(languageModelAvailableProvider);
    }
    // A capture in progress whose road the test chooses; its discard takes a moment, as the real one.
    void captureRunning(bool busyOnDevice) {
        auto running = std::make_shared<RunningCapture>();
        running->busyOnDevice = [this, busyOnDevice] { return busyOnDevice && !discarded; };
        running->discard = [this]() -> QCoro::Task<> {
            co_await suspendFor(10);
            discarded = true;
        };
        container.overrideWith(runningCaptureProvider, running);
    }
    // The open dialog's confirm button: its label, and whether it is drawn as destructive.
    std::pair<QString, bool> confirmButton() {
        auto* button = dialog() ? dialog()->findChild<DialogButton*>("dialog-confirm") : nullptr;
        if (!button) return {};
        return {button->text(), button->fill() == VellisColors::destructive()};
    }

    // Taps a segment of a segmented control as a person does.
    static void choose(VellisSegmented* control, int index) {
        const QPoint at = control->segmentRects()[index].center().toPoint();
        auto* segment = qobject_cast<QAbstractButton*>(control->childAt(at));
        ASSERT_NE(segment, nullptr);
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->mapFrom(control, at));
        QTest::qWait(10);
    }

    ModalOverlay* dialog() {
        const auto open = ModalOverlay::openOverlays(&window);
        return open.isEmpty() ? nullptr : open.last();
    }
    // Answers the open dialog with "dialog-confirm" or "dialog-cancel".
    void answer(const char* button) {
        ModalOverlay* open = dialog();
        ASSERT_NE(open, nullptr);
        auto* target = open->findChild<QAbstractButton*>(button);
        ASSERT_NE(target, nullptr) << button;
        target->click();
        waitUntil([&] { return !ModalOverlay::openOverlays(&window).contains(open); });
        QTest::qWait(10);
    }

    PrivateAppDataFolder appData;
    FakeSpeechBackend speech;
    std::shared_ptr<FakeModelFileFetcher> fetcher = std::make_shared<FakeModelFileFetcher>();
    std::shared_ptr<ScriptedLoadProbe> loadProbe = std::make_shared<ScriptedLoadProbe>();
    std::shared_ptr<ScriptedLlmRuntime> runtime = std::make_shared<ScriptedLlmRuntime>();
    std::shared_ptr<FakeNotificationSink> sink = std::make_shared<FakeNotificationSink>();
    bool discarded = false;
};

}  // namespace vellis::testing
