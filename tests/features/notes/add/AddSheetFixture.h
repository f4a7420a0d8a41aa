#pragma once

#include "base/framework/RunDetached.h"
#include "base/framework/VellisError.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/add/AddSheet.h"
#include "features/notes/add/NotebookPicker.h"
#include "features/shell/FilePicker.h"
#include "ui/widgets/ModalOverlay.h"

#include "../editor/EditorFixture.h"

#include <QAbstractButton>

namespace vellis::testing {

// The notes fixture with the open-file, folder and notebook pickers scripted: each answers after
// a real wait, as the system dialogs do, and records what it was asked.
class AddSheetFixture : public EditorFixture {
public:
    AddSheetFixture() {
        auto files = std::make_shared<FilePicker>();
        files->pickOpenFile = [this](QWidget*, FileTypeGroup types) -> QCoro::Task<std::optional<QString>> {
            offered << types.label + ": " + types.extensions.join(' ');
            co_await suspendFor(5);
            if (pickerFails) throw VellisError("The portal is not running.");
            co_return std::optional<QString>(nextPick);
        };
        files->pickFolder = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
            offered << "folder";
            co_await suspendFor(5);
            if (pickerFails) throw VellisError("The portal is not running.");
            co_return std::optional<QString>(nextPick);
        };
        container.overrideWith(filePickerProvider, files);
        auto notebooks = std::make_shared<NotebookPickerPrompt>();
        notebooks->pick = [this](QWidget*, QList<Notebook> list) -> QCoro::Task<std::optional<QString>> {
            QStringList names;
            for (const Notebook& notebook : list) names << notebook.name;
            pickerShown << names.join(", ");
            co_await suspendFor(5);
            if (!pickNotebook) co_return std::nullopt;
            co_return std::optional<QString>(list.at(*pickNotebook).id);
        };
        container.overrideWith(notebookPickerProvider, notebooks);
    }

    void setNarrow(bool narrow) { window.resize(narrow ? 700 : 1400, 900); }
    void signIn(bool cloudProcessing) {
        container.read(accountControllerProvider)->set(AccountState{AccountStatus::signedIn, {}});
        container.read(captureSettingsProvider)->setCloudProcessingEnabled(cloudProcessing);
    }

    // The body of the sheet on show (one that has closed may linger for its exit).
    AddSheetBody* sheet() {
        const QList<ModalOverlay*> overlays = ModalOverlay::openOverlays(&window);
        for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
            if (!(*it)->isFinished())
                if (auto* body = (*it)->findChild<AddSheetBody*>()) return body;
        return nullptr;
    }
    bool sheetOpen() { return sheet() != nullptr; }
    // Closes the sheet as a tap on the barrier does.
    void dismissSheet() {
        for (ModalOverlay* overlay : ModalOverlay::openOverlays(&window))
            if (!overlay->isFinished()) overlay->finish();
        processEvents();
    }
    AddSheetBody* openSheet(AddSheetOptions options = {}) {
        runDetached(showAddSheet(&window, container, std::move(options)));
        waitUntil([&] { return sheetOpen(); });
        return sheet();
    }
    QAbstractButton* row(const char* name) {
        return sheet() ? sheet()->findChild<QAbstractButton*>(name) : nullptr;
    }
    void showImportPage() {
        QTest::mouseClick(row("add-import"), Qt::LeftButton);
        waitUntil([&] { return sheet()->importOpacity() >= 1.0; });
    }
    // Opens the sheet and taps a row (going through the import page for its rows), then waits
    // until the sheet's work has ended.
    void choose(const char* name, AddSheetOptions options = {}) {
        openSheet(std::move(options));
        if (!sheet()->topPage()->findChild<QAbstractButton*>(name)) showImportPage();
        QTest::mouseClick(row(name), Qt::LeftButton);
        waitUntil([&] { return detachedTasksRunning() == 0; });
        processEvents();
    }

    QStringList offered;
    QStringList pickerShown;
    std::optional<QString> nextPick;
    std::optional<int> pickNotebook;
    bool pickerFails = false;
};

}  // namespace vellis::testing
