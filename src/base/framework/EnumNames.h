#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vellis {

// The stored names of an enumeration. Specialise it next to the enumeration:
//   template <> struct EnumNames<ThemeMode> {
//       static constexpr std::pair<ThemeMode, const char*> table[] = {
//           {ThemeMode::system, "system"}, {ThemeMode::light, "light"}, {ThemeMode::dark, "dark"}};
//   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::table; };

template <NamedEnum E>
QString enumName(E value) {
    for (const auto& [entry, name] : EnumNames<E>::table)
        if (entry == value) return QString::fromLatin1(name);
    return {};
}

// Nothing for a name that matches no value.
template <NamedEnum E>
std::optional<E> enumFromName(QStringView name) {
    for (const auto& [entry, entryName] : EnumNames<E>::table)
        if (name == QLatin1String(entryName)) return entry;
    return std::nullopt;
}

template <NamedEnum E>
E enumFromNameOr(QStringView name, E fallback) {
    return enumFromName<E>(name).value_or(fallback);
}

}  // namespace vellis
