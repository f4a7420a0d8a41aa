#pragma once

#include "base/framework/EnumNames.h"

#include <QString>

namespace vellis {

// The text form of an enumeration for logs and messages: its type name, ".", and the value's
// name ("CaptureStage.recording"). The names table carries the type name beside the values.
template <class E>
concept TypedNamedEnum = NamedEnum<E> && requires {
    { EnumNames<E>::typeName } -> std::convertible_to<const char*>;
};

template <TypedNamedEnum E>
QString enumText(E value) {
    return QLatin1String(EnumNames<E>::typeName) + u'.' + enumName(value);
}

}  // namespace vellis
