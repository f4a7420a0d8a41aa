#pragma once

#include "base/framework/EnumNames.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace vellis {

// How a preference value is stored. Reading gives nothing for a stored value of the wrong shape,
// which the caller then treats like an absent one.
template <class T>
struct PreferenceCodec;

template <>
struct PreferenceCodec<QString> {
    static QVariant encode(const QString& value) { return value; }
    static std::optional<QString> decode(const QVariant& stored) {
        if (stored.typeId() != QMetaType::QString) return std::nullopt;
        return stored.toString();
    }
};

template <>
struct PreferenceCodec<bool> {
    static QVariant encode(bool value) { return value; }
    static std::optional<bool> decode(const QVariant& stored) {
        if (stored.typeId() == QMetaType::Bool) return stored.toBool();
        const QString text = stored.toString();
        if (text == u"true") return true;
        if (text == u"false") return false;
        return std::nullopt;
    }
};

template <>
struct PreferenceCodec<int> {
    static QVariant encode(int value) { return value; }
    static std::optional<int> decode(const QVariant& stored) {
        bool ok = false;
        const int value = stored.toString().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
};

template <>
struct PreferenceCodec<qint64> {
    static QVariant encode(qint64 value) { return value; }
    static std::optional<qint64> decode(const QVariant& stored) {
        bool ok = false;
        const qint64 value = stored.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
};

template <>
struct PreferenceCodec<double> {
    static QVariant encode(double value) { return value; }
    static std::optional<double> decode(const QVariant& stored) {
        bool ok = false;
        const double value = stored.toString().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
};

// Enumerations are stored by name.
template <NamedEnum E>
struct PreferenceCodec<E> {
    static QVariant encode(E value) { return enumName(value); }
    static std::optional<E> decode(const QVariant& stored) {
        if (stored.typeId() != QMetaType::QString) return std::nullopt;
        return enumFromName<E>(stored.toString());
    }
};

}  // namespace vellis
