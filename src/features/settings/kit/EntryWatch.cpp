#include "features/settings/kit/EntryWatch.h"

#include <QTimer>

namespace vellis {

EntryWatch::EntryWatch(ProviderContainer& container, std::function<void()> changed, QObject* parent)
    : QObject(parent), _container(container), _changed(std::move(changed)) {
    connect(&container, &ProviderContainer::entryReplaced, this, &EntryWatch::entryMoved);
    connect(&container, &ProviderContainer::entryChanged, this, &EntryWatch::entryMoved);
}

void EntryWatch::follow(const QString& name, StateNotifier* notifier) {
    _names.insert(name);
    auto& [followed, connection] = _followed[name];
    if (followed == notifier) return;
    disconnect(connection);
    followed = notifier;
    connection = connect(notifier, &StateNotifier::changed, this, [this] { _changed(); });
}

// The container announces replacements while it disposes of entries: the view reads again once
// that is over, and only once for a batch.
void EntryWatch::entryMoved(const QString& name) {
    if (!_names.contains(name) || _pending) return;
    _pending = true;
    QTimer::singleShot(0, this, [this] {
        _pending = false;
        _changed();
    });
}

}  // namespace vellis
