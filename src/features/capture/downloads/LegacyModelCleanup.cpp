#include "features/capture/downloads/LegacyModelCleanup.h"

#include "base/framework/AppPaths.h"
#include "base/framework/RunOnWorker.h"

#include <QDir>

namespace vellis {

QCoro::Task<> cleanUpLegacyStreamingModels(std::shared_ptr<PreferencesStore> preferences,
                                           QString appSupportDir) {
    // An unreadable flag counts as set: nothing is deleted on a guess.
    if (preferences->value(prefs::legacyModelsCleaned).toBool()) co_return;
    const QString base = appSupportDir.isEmpty() ? appDataDir() : appSupportDir;
    const QString folder = QDir(base).filePath(QStringLiteral("sherpa"));
    const bool removed = co_await runOnWorker([folder] {
        QDir dir(folder);
        return !dir.exists() || dir.removeRecursively();
    });
    if (!removed) co_return;
    preferences->set(prefs::legacyModelsCleaned, true);
}

}  // namespace vellis
