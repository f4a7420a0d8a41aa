#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellis {

// Reading the fields of a decoded 2xx answer. A required field that is missing, and any field that
// holds the wrong kind of value, fails with SyncApiTypeError naming the field; an optional field
// that is absent or null takes its default.
class AnswerFields {
public:
    explicit AnswerFields(const nlohmann::ordered_json& object) : _object(object) {}

    QString requiredText(const char* key) const;
    QString optionalText(const char* key) const;  // empty when absent
    std::optional<QString> textOrNothing(const char* key) const;
    // Numbers are truncated toward zero; one beyond the 64-bit range is a type error.
    qint64 requiredInt(const char* key) const;
    qint64 optionalInt(const char* key) const;  // 0 when absent
    bool optionalBool(const char* key) const;   // false when absent
    bool isAbsentOrNull(const char* key) const;
    // The array under key; when absent, an empty one if optional, else a type error.
    const nlohmann::ordered_json& array(const char* key, bool required) const;

    // The fields of one element of an array, which must be an object.
    static AnswerFields element(const nlohmann::ordered_json& value, const char* arrayKey);

private:
    const nlohmann::ordered_json* present(const char* key) const;  // null when absent or null

    const nlohmann::ordered_json& _object;
};

}  // namespace vellis
