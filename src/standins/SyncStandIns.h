#pragma once

// Stand-ins for the sync and accounts subsystem until it lands: the entries the root view keeps
// alive and listens to, with the operations it calls and nothing more. Each is replaced by the
// real entry of the same name; callers do not change.

#include "core/data/model/MergeStrategy.h"
#include "core/framework/Provider.h"
#include "core/framework/StateHolder.h"
#include "features/account/providers/AccountProviders.h"
#include "features/account/providers/SettingsSyncProvider.h"
#include "features/account/providers/SyncProviders.h"
#include "features/shell/ValueController.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace vellis {

class AudioBackupController {
public:
    virtual ~AudioBackupController() = default;
    virtual void stop() {}
};

inline const Provider<AudioBackupController> audioBackupControllerProvider{
    "audioBackupController", [](Ref&) { return std::make_shared<AudioBackupController>(); }};

}  // namespace vellis
