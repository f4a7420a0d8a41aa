#pragma once

#include "core/framework/ProviderContainer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace vellis {

// Follows one member of a family of asynchronous entries as a view does: it reads the member,
// reports every change of its state, and when the container drops the member (a refresh, a
// store announcement) reads the new one on the next turn of the event loop and reports again.
template <class T, class Key>
class FamilyEntryWatch {
public:
    using Family = ProviderFamily<AsyncEntry<T>, Key>;

    FamilyEntryWatch(ProviderContainer& container, const Family& family, Key key, QObject* owner,
                     std::function<void()> onChange)
        : _container(&container),
          _family(&family),
          _key(std::move(key)),
          _owner(owner),
          _onChange(std::move(onChange)),
          _name(QString::fromUtf8(family.name) + QLatin1Char('(') + providerKeyText(family, _key) +
                QLatin1Char(')')) {
        QObject::connect(&container, &ProviderContainer::entryReplaced, owner, [this](const QString& name) {
            if (name == _name) QTimer::singleShot(0, _owner, [this] { readAgain(); });
        });
        attach();
    }

    AsyncValue<T> state() const { return _entry ? _entry->state() : AsyncValue<T>::loading(); }

private:
    void attach() {
        QObject::disconnect(_connection);
        _entry = _container->read(*_family, _key);
        _connection =
            QObject::connect(_entry.get(), &StateNotifier::changed, _owner, [this] { _onChange(); });
    }
    void readAgain() {
        if (!_container) return;
        const auto before = _entry;
        attach();
        if (_entry != before) _onChange();
    }

    QPointer<ProviderContainer> _container;
    const Family* _family;
    Key _key;
    QObject* _owner;
    std::function<void()> _onChange;
    QString _name;
    std::shared_ptr<AsyncEntry<T>> _entry;
    QMetaObject::Connection _connection;
};

}  // namespace vellis
