#include "core/data/model/JsonValues.h"

#include "core/data/model/DataFormatError.h"

#include <cmath>
#include <limits>

namespace vellis::jsonio {

std::optional<Json> parse(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Json value = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

QString writeCompact(const Json& value) {
    return toText(value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace));
}

QString writeIndented(const Json& value) {
    return toText(value.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace));
}

Json fromText(const QString& text) {
    return Json(text.toStdString());
}

QString toText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw DataFormatError(QStringLiteral("\"%1\" is not text").arg(key));
    return toText(value->get_ref<const std::string&>());
}

std::optional<qint64> optionalWholeNumber(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) throw DataFormatError(QStringLiteral("\"%1\" is not a number").arg(key));
    return wholeNumber(*value);
}

std::optional<double> optionalReal(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) throw DataFormatError(QStringLiteral("\"%1\" is not a number").arg(key));
    return realNumber(*value);
}

qint64 wholeNumber(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
        return unsignedValue > largest ? std::numeric_limits<qint64>::max()
                                       : static_cast<qint64>(unsignedValue);
    }
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or beyond it would overflow the conversion.
        constexpr double limit = 9223372036854775808.0;
        if (!(truncated < limit)) return std::numeric_limits<qint64>::max();
        if (truncated < -limit) return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(truncated);
    }
    throw DataFormatError("not a number");
}

double realNumber(const Json& value) {
    if (!value.is_number()) throw DataFormatError("not a number");
    return value.get<double>();
}

}  // namespace vellis::jsonio
