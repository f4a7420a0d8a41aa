#pragma once

// Stand-ins for the sync and accounts subsystem until it lands: the entries the root view keeps
// alive and listens to, with the operations it calls and nothing more. Each is replaced by the
// real entry of the same name; callers do not change.

#include "core/data/model/MergeStrategy.h"
#include "core/framework/Provider.h"
#include "core/framework/StateHolder.h"
#include "features/account/providers/AccountProviders.h"
#include "features/shell/ValueController.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace vellis {

class SyncController {
public:
    virtual ~SyncController() = default;
    virtual void stop() {}
    virtual void resolveMerge(MergeStrategy) {}
};

class AudioBackupController {
public:
    virtual ~AudioBackupController() = default;
    virtual void stop() {}
};

class SettingsSync {
public:
    virtual ~SettingsSync() = default;
};

// True while the first-sync merge choice waits for the person.
class MergePromptController : public ValueController<bool> {
public:
    MergePromptController() : ValueController(false) {}
};

// Asks how to merge on first sync; nothing when dismissed.
class MergeChoiceDialog {
public:
    virtual ~MergeChoiceDialog() = default;
    virtual QCoro::Task<std::optional<MergeStrategy>> ask(QWidget*) { co_return std::nullopt; }
};

inline const Provider<SyncController> syncControllerProvider{
    "syncController", [](Ref&) { return std::make_shared<SyncController>(); }};
inline const Provider<AudioBackupController> audioBackupControllerProvider{
    "audioBackupController", [](Ref&) { return std::make_shared<AudioBackupController>(); }};
inline const Provider<SettingsSync> settingsSyncProvider{
    "settingsSync", [](Ref&) { return std::make_shared<SettingsSync>(); }};
inline const Provider<MergePromptController> mergePromptProvider{
    "mergePrompt", [](Ref&) { return std::make_shared<MergePromptController>(); }};
inline const Provider<MergeChoiceDialog> mergeChoiceDialogProvider{
    "mergeChoiceDialog", [](Ref&) { return std::make_shared<MergeChoiceDialog>(); }};

}  // namespace vellis
