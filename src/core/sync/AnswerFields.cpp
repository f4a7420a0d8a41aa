#include "core/sync/AnswerFields.h"

#include "core/sync/SyncApiException.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vellis {
namespace {

[[noreturn]] void wrongField(const char* key, const char* expected) {
    throw SyncApiTypeError(QStringLiteral("The answer's \"%1\" is missing or not %2.")
                               .arg(QString::fromLatin1(key), QString::fromLatin1(expected)));
}

const nlohmann::ordered_json& emptyArray() {
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::array();
    return empty;
}

qint64 integerOf(const nlohmann::ordered_json& value, const char* key) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            wrongField(key, "a number in range");
        return static_cast<qint64>(number);
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or past it does not fit.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
            wrongField(key, "a number in range");
        return static_cast<qint64>(number);
    }
    wrongField(key, "a number");
}

}  // namespace

const nlohmann::ordered_json* AnswerFields::present(const char* key) const {
    const auto found = _object.find(key);
    if (found == _object.end() || found->is_null()) return nullptr;
    return &*found;
}

bool AnswerFields::isAbsentOrNull(const char* key) const {
    return present(key) == nullptr;
}

QString AnswerFields::requiredText(const char* key) const {
    const auto* value = present(key);
    if (!value || !value->is_string()) wrongField(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

QString AnswerFields::optionalText(const char* key) const {
    return textOrNothing(key).value_or(QString());
}

std::optional<QString> AnswerFields::textOrNothing(const char* key) const {
    if (isAbsentOrNull(key)) return std::nullopt;
    return requiredText(key);
}

qint64 AnswerFields::requiredInt(const char* key) const {
    const auto* value = present(key);
    if (!value) wrongField(key, "a number");
    return integerOf(*value, key);
}

qint64 AnswerFields::optionalInt(const char* key) const {
    return isAbsentOrNull(key) ? 0 : requiredInt(key);
}

bool AnswerFields::optionalBool(const char* key) const {
    const auto* value = present(key);
    if (!value) return false;
    if (!value->is_boolean()) wrongField(key, "a boolean");
    return value->get<bool>();
}

const nlohmann::ordered_json& AnswerFields::array(const char* key, bool required) const {
    const auto* value = present(key);
    if (!value) {
        if (required) wrongField(key, "a list");
        return emptyArray();
    }
    if (!value->is_array()) wrongField(key, "a list");
    return *value;
}

AnswerFields AnswerFields::element(const nlohmann::ordered_json& value, const char* arrayKey) {
    if (!value.is_object()) wrongField(arrayKey, "a list of objects");
    return AnswerFields(value);
}

}  // namespace vellis
