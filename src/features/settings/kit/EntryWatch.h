#pragma once

#include "base/framework/ProviderContainer.h"
#include "base/framework/StateNotifier.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace vellis {

// Tells a view that something it shows changed: the value of a state holder it read, the settling
// of an asynchronous entry, or an entry replaced by a new one (a rebuilt controller). A view reads
// its entries through it on every refresh, so that it always follows the entries of the moment.
class EntryWatch : public QObject {
    Q_OBJECT
public:
    EntryWatch(ProviderContainer& container, std::function<void()> changed, QObject* parent);

    ProviderContainer& container() const { return _container; }

    template <class T>
    std::shared_ptr<T> holder(const Provider<T>& provider) {
        std::shared_ptr<T> value = _container.read(provider);
        follow(QString::fromUtf8(provider.name), value.get());
        return value;
    }
    // An entry that is a plain value: it changes only by being replaced.
    template <class T>
    std::shared_ptr<T> value(const Provider<T>& provider) {
        _names.insert(QString::fromUtf8(provider.name));
        return _container.read(provider);
    }
    template <class T>
    AsyncValue<T> async(const AsyncProvider<T>& provider) {
        _names.insert(QString::fromUtf8(provider.name));
        return _container.read(provider);
    }

private:
    void follow(const QString& name, StateNotifier* notifier);
    void entryMoved(const QString& name);

    ProviderContainer& _container;
    std::function<void()> _changed;
    QSet<QString> _names;
    std::map<QString, std::pair<QPointer<StateNotifier>, QMetaObject::Connection>> _followed;
    bool _pending = false;
};

}  // namespace vellis
