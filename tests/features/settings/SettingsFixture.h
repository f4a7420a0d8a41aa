#pragma once

#include "TestSupport.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/ProviderContainer.h"
#include "core/data/model/Notebook.h"
#include "doubles/InMemorySecretStore.h"
#include "features/notes/NotePages.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/settings/SettingsPages.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "router/ScreenRegistry.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/ToastView.h"
#include "ui/widgets/VellisHost.h"

#include "ManualClock.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace vellis::testing {

// A fresh container whose controllers are the real ones over a preferences file of the test's
// own, with the settings pages registered, the router at the library, a shown window registered
// as the host of toasts and menus, a notebook list that arrives a little later as the note store's
// does, and a confirmation dialog that answers from a script.
class SettingsFixture : public ::testing::Test {
public:
    SettingsFixture() {
        container.overrideWith(preferencesStoreProvider, preferences);
        container.overrideWith(secretStoreProvider, std::static_pointer_cast<SecretStore>(secrets));
        container.overrideWith(notebooksProvider,
                               std::function<QCoro::Task<QList<Notebook>>(Ref&)>(
                                   [this](Ref&) -> QCoro::Task<QList<Notebook>> { return loadNotebooks(); }));
        auto prompt = std::make_shared<ConfirmPrompt>();
        prompt->ask = [script = _promptScript](QWidget*, QString title, QString, QString) {
            return answerFromScript(script, std::move(title));
        };
        container.overrideWith(confirmPromptProvider, prompt);
        const auto registry = container.read(screenRegistryProvider);
        registerNotePages(*registry);
        registerSettingsPages(*registry, container);
        router()->go(LibraryScreenArgs{});
        window.resize(1400, 900);
        window.show();
        VellisHost::registerWindow(&window, clock);
    }
    ~SettingsFixture() override { VellisHost::unregisterWindow(&window); }

    // Lets the event loop run until `done` holds; fails the test after five seconds.
    template <class Predicate>
    static void waitUntil(Predicate done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < 5000) QTest::qWait(5);
        ASSERT_TRUE(done());
    }
    // Waits for an asynchronous entry to settle, and for the views that follow it to read it.
    template <class T>
    void waitForEntry(const AsyncProvider<T>& provider) {
        waitUntil([&] { return !container.read(provider).isLoading(); });
        QTest::qWait(5);
    }

    std::shared_ptr<AppRouter> router() { return container.read(appRouterProvider); }
    std::vector<SettingsPane> panes() { return container.read(settingsPaneProvider)->state(); }

    // The notebooks the note store lists; the list is read again when the entry is dropped.
    void setNotebooks(QList<Notebook> list) {
        notebooks = std::move(list);
        container.invalidate(notebooksProvider);
        waitForEntry(notebooksProvider);
    }

    QVariant stored(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }
    bool isStored(const QString& key) const { return QSettings(file, QSettings::IniFormat).contains(key); }
    void store(const QString& key, const QVariant& value) {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, value);
    }

    QString visibleToast() {
        ToastView* toast = VellisHost::toasts() ? VellisHost::toasts()->visibleToast() : nullptr;
        return toast ? toast->message() : QString();
    }

    // A page built as the registry builds it for the router or the pane, shown in the window.
    template <class Page>
    Page* build(const Screen& screen) {
        QWidget* page = container.read(screenRegistryProvider)->build(screen);
        page->setParent(&window);
        page->setGeometry(window.rect());
        page->show();
        processEvents();
        auto* typed = qobject_cast<Page*>(page);
        EXPECT_NE(typed, nullptr);
        return typed;
    }

    TempFolder folder;
    QString file = folder.file("preferences.ini");
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(file);
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    ProviderContainer container;
    QList<Notebook> notebooks;
    bool notebooksFail = false;  // the next reads of the list fail
    int notebookLoads = 0;

private:
    // What the scripted dialog answers and what it was asked; shared with the answers still on
    // their way, which may outlive a test that ended early.
    struct PromptScript {
        std::deque<std::optional<bool>> answers;
        QStringList asked;
    };
    // Answers after a wait, as a real dialog does.
    static QCoro::Task<std::optional<bool>> answerFromScript(std::shared_ptr<PromptScript> script,
                                                             QString title) {
        script->asked << title;
        co_await suspendFor(10);
        std::optional<bool> answer;
        if (!script->answers.empty()) {
            answer = script->answers.front();
            script->answers.pop_front();
        }
        co_return answer;
    }
    std::shared_ptr<PromptScript> _promptScript = std::make_shared<PromptScript>();

public:
    std::deque<std::optional<bool>>& answers = _promptScript->answers;
    QStringList& asked = _promptScript->asked;
    ManualClock clock;
    QWidget window;

private:
    QCoro::Task<QList<Notebook>> loadNotebooks() {
        ++notebookLoads;
        const QList<Notebook> list = notebooks;
        const bool fails = notebooksFail;
        co_await suspendFor(10);
        if (fails) throw VellisError("the note store is closed");
        co_return list;
    }
};

}  // namespace vellis::testing
