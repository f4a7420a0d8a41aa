#pragma once

#include "core/framework/LaunchPreferences.h"
#include "core/framework/PreferencesStore.h"
#include "core/framework/StateHolder.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

// Where the library opens at launch. The stored choice arrives after the first frame; a shelf or
// notebook the user picks before that wins over it. Recording the last opened notebook is not a
// choice of the user's, so a load that arrives after it replaces it with what the store holds.
class LaunchPreferencesController : public StateHolder<LaunchPreferences> {
    Q_OBJECT

public:
    static constexpr const char* shelfKey = "launch_shelf";
    static constexpr const char* specificNotebookKey = "launch_specific_notebook";
    static constexpr const char* lastNotebookKey = "launch_last_notebook";

    explicit LaunchPreferencesController(std::shared_ptr<PreferencesStore> store);

    // Waits for the stored preferences, then answers the notebook to open, or nothing for the
    // notebook list.
    QCoro::Task<std::optional<QString>> resolveLaunchTarget();

    void setShelf(LaunchShelf shelf);
    void setSpecificNotebook(const QString& id);
    void recordLastNotebook(const QString& id);

    bool hasLoaded() const { return _loaded; }

Q_SIGNALS:
    void loadFinished();

private:
    static QCoro::Task<> load(QPointer<LaunchPreferencesController> self,
                              std::shared_ptr<PreferencesStore> store);
    void write(const char* key, QString value);

    std::shared_ptr<PreferencesStore> _store;
    bool _userSet = false;
    bool _loaded = false;
};

}  // namespace vellis
