#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace vellis {

class Ref;

// A named recipe for one application-wide object. The container builds it on first read and
// caches it; the provider object's address is its identity, so providers are long-lived globals:
//   inline const Provider<NoteRepository> noteRepositoryProvider{"noteRepository", [](Ref& ref) {...}};
template <class T>
struct Provider {
    const char* name;
    std::function<std::shared_ptr<T>(Ref&)> build;
};

// A recipe whose result depends on a key: one cached entry per key.
template <class T, class Key>
struct ProviderFamily {
    const char* name;
    std::function<std::shared_ptr<T>(Ref&, const Key&)> build;
    // How the key shows in the entry's name; needed only for keys that are not text or numbers.
    std::function<QString(const Key&)> keyText = {};
};

// A recipe built by a coroutine; readers see loading, then the value or the error.
template <class T>
struct AsyncProvider {
    const char* name;
    std::function<QCoro::Task<T>(Ref&)> build;
};

template <class T, class Key>
QString providerKeyText(const ProviderFamily<T, Key>& family, const Key& key) {
    if (family.keyText) return family.keyText(key);
    if constexpr (std::is_convertible_v<Key, QString>)
        return QString(key);
    else if constexpr (std::is_arithmetic_v<Key>)
        return QString::number(key);
    else
        static_assert(std::is_arithmetic_v<Key>, "give the family a keyText for this key type");
}

}  // namespace vellis
