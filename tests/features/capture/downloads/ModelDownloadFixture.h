#pragma once

#include "../../../core/pipeline/fakes/FakeSpeechBackend.h"
#include "../../../core/pipeline/fakes/ScriptedLlmRuntime.h"
#include "PreferencesFileTest.h"
#include "PrivateAppDataFolder.h"
#include "TestSupport.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "doubles/FakeNotificationSink.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

#include <vector>

namespace vellis::testing {

using Status = ModelDownloadStatus;

// Lets the event loop run until `done` holds; fails the test after five seconds.
template <class Predicate>
void waitUntil(Predicate done, const char* what) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(done()) << "waited for " << what;
}

// The real model service over the speech fakes, the scripted runtime and a fetcher that holds
// each fetch until the test releases it; time runs on the fixture's manual clock.
class ModelDownloadFixture : public PreferencesFileTest {
public:  // the case tables drive the fixture from outside
    ModelDownloadFixture() {
        fetcher->holdFetches = true;
        useRuntime(runtime);
        container.overrideWith<PreferencesStore>(preferencesStoreProvider, preferences);
        container.overrideWith(notificationSinkProvider, std::static_pointer_cast<NotificationSink>(sink));
        container.overrideWith(modelDownloadControllerProvider,
                               std::make_shared<ModelDownloadController>(container, clock));
        controller = container.read(modelDownloadControllerProvider);
        settings = container.read(captureSettingsProvider);
    }

    ~ModelDownloadFixture() override {
        // Lets every held download end before the fixture goes.
        fetcher->holdFetches = false;
        fetcher->release.fire();
        waitUntil([this] { return allDone(); }, "every download to end");
    }

    void useRuntime(std::shared_ptr<LlmRuntime> languageModels) {
        auto deps = std::make_shared<ModelServiceDependencies>();
        deps->runtime = std::move(languageModels);
        deps->recognizers = speech.factory();
        deps->fetcher = fetcher;
        deps->files = offlineModelFileGate(loadProbe);
        deps->host = &ModelHost::builtIn();
        container.overrideWith(modelServiceDependenciesProvider, deps);
    }

    bool allDone() const {
        for (const auto& task : tasks)
            if (!task.isReady()) return false;
        return true;
    }

    void start(QCoro::Task<> task) { tasks.push_back(std::move(task)); }
    // The running download reaches the host and waits there.
    void waitForHeldFetch(const char* what) {
        waitUntil([this] { return fetcher->held > 0; }, what);
    }
    void releaseFetch() { fetcher->release.fire(); }
    void waitForStatus(Status status, const char* what) {
        waitUntil([&] { return controller->state().status == status && fetcher->held == 0; }, what);
    }
    // Selects `next` as the settings pages do and downloads it, restoring the current choice on
    // a cancel.
    void pickLanguageModel(LlmModel next) {
        const std::optional<LlmModel> previous = settings->state().selectedLlm;
        settings->setSelectedLlm(next);
        start(controller->downloadLanguageModel(previous));
    }
    QStringList fetchedFiles() const {
        QStringList names;
        for (const auto& call : fetcher->calls) names << call.fileName;
        return names;
    }

    PrivateAppDataFolder appData;
    FakeSpeechBackend speech;
    std::shared_ptr<FakeModelFileFetcher> fetcher = std::make_shared<FakeModelFileFetcher>();
    std::shared_ptr<ScriptedLoadProbe> loadProbe = std::make_shared<ScriptedLoadProbe>();
    std::shared_ptr<ScriptedLlmRuntime> runtime = std::make_shared<ScriptedLlmRuntime>();
    std::shared_ptr<FakeNotificationSink> sink = std::make_shared<FakeNotificationSink>();
    std::shared_ptr<FaultyPreferencesStore> preferences = std::make_shared<FaultyPreferencesStore>(file, log);
    ProviderContainer container;
    std::shared_ptr<ModelDownloadController> controller;
    std::shared_ptr<CaptureSettingsController> settings;
    std::vector<QCoro::Task<>> tasks;
};

}  // namespace vellis::testing
