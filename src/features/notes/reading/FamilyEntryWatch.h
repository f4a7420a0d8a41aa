#pragma once

#include "base/framework/ProviderContainer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace vellis {

// Follows one member of a family of asynchronous entries as a view does: it reads the member,
// reports every change of its state, and when the container drops the member (a refresh, a
// store announcement) reads the new one on the next turn of the event loop and reports again.
// Nothing it started runs after it is destroyed.
template <class T, class Key>
class FamilyEntryWatch {
public:
    using Family = ProviderFamily<AsyncEntry<T>, Key>;

    FamilyEntryWatch(ProviderContainer& container, const Family& family, Key key,
                     std::function<void()> onChange)
        : _container(&container),
          _family(&family),
          _key(std::move(key)),
          _onChange(std::move(onChange)),
          _name(QString::fromUtf8(family.name) + QLatin1Char('(') + providerKeyText(family, _key) +
                QLatin1Char(')')) {
        QObject::connect(&container, &ProviderContainer::entryReplaced, _context.get(),
                         [this](const QString& name) {
                             if (name == _name)
                                 QTimer::singleShot(0, _context.get(), [this] { readAgain(); });
                         });
        attach();
    }
    FamilyEntryWatch(const FamilyEntryWatch&) = delete;
    FamilyEntryWatch& operator=(const FamilyEntryWatch&) = delete;

    AsyncValue<T> state() const { return _entry ? _entry->state() : AsyncValue<T>::loading(); }

private:
    void attach() {
        QObject::disconnect(_connection);
        _entry = _container->read(*_family, _key);
        _connection =
            QObject::connect(_entry.get(), &StateNotifier::changed, _context.get(), [this] { _onChange(); });
    }
    void readAgain() {
        if (!_container) return;
        const auto before = _entry;
        attach();
        if (_entry != before) _onChange();
    }

    // Every connection and deferred read goes through this: they end when the watch does.
    std::unique_ptr<QObject> _context = std::make_unique<QObject>();
    QPointer<ProviderContainer> _container;
    const Family* _family;
    Key _key;
    std::function<void()> _onChange;
    QString _name;
    std::shared_ptr<AsyncEntry<T>> _entry;
    QMetaObject::Connection _connection;
};

}  // namespace vellis
