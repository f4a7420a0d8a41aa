#include "base/framework/PreferenceTable.h"

#include <algorithm>
#include <cmath>

namespace vellis {
namespace {

QVariant constantValue(const PreferenceConstant& constant) {
    return std::visit(
        [](const auto& value) -> QVariant {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, const char*>)
                return QString::fromUtf8(value);
            else
                return QVariant::fromValue(value);
        },
        constant);
}

std::optional<bool> flagOf(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // The settings file gives every value back as text.
    const QString text = value.toString();
    if (text == u"true") return true;
    if (text == u"false") return false;
    return std::nullopt;
}

std::optional<qint64> integerOf(const QVariant& value, const std::optional<PreferenceRange>& range) {
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    if (!ok) return std::nullopt;
    if (!range) return number;
    return std::clamp(number, qint64(range->minimum), qint64(range->maximum));
}

std::optional<double> realOf(const QVariant& value, const std::optional<PreferenceRange>& range) {
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    if (!range) return number;
    return std::clamp(number, range->minimum, range->maximum);
}

}  // namespace

QVariant PreferenceRow::fallbackValue() const {
    return constantValue(fallback);
}

QVariant PreferenceRow::unreadableValue() const {
    return std::holds_alternative<std::monostate>(unreadable) ? fallbackValue() : constantValue(unreadable);
}

bool PreferenceRow::knowsName(const QString& name) const {
    return std::any_of(names.begin(), names.end(),
                       [&name](const char* known) { return name == QLatin1String(known); });
}

std::optional<QVariant> preferenceValue(const PreferenceRow& row, const QVariant& value) {
    if (value.isNull()) return QVariant();
    switch (row.kind) {
        case PreferenceKind::flag:
            if (const auto flag = flagOf(value)) return QVariant(*flag);
            return std::nullopt;
        case PreferenceKind::integer:
            if (const auto number = integerOf(value, row.range)) return QVariant(*number);
            return std::nullopt;
        case PreferenceKind::real:
            if (const auto number = realOf(value, row.range)) return QVariant(*number);
            return std::nullopt;
        case PreferenceKind::text:
            if (value.typeId() == QMetaType::QString) return value;
            return std::nullopt;
        case PreferenceKind::name:
            if (value.typeId() == QMetaType::QString && row.knowsName(value.toString())) return value;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vellis
