#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellis::jsonio {

using Json = nlohmann::ordered_json;

// Parses a whole text; gives nothing for text that is not JSON.
std::optional<Json> parse(const QString& text);

// Compact text, non-ASCII characters written as they are.
QString writeCompact(const Json& value);
QString writeIndented(const Json& value);

Json fromText(const QString& text);
QString toText(const std::string& utf8);

// The value under key when it is present and not null.
const Json* member(const Json& object, const char* key);

// The readers below throw DataFormatError when the value has another type. "Optional" ones give
// nothing for a missing key or null.
std::optional<QString> optionalText(const Json& object, const char* key);
std::optional<qint64> optionalWholeNumber(const Json& object, const char* key);
std::optional<double> optionalReal(const Json& object, const char* key);

// A number as a whole number: reals are truncated towards zero and held inside qint64's range.
qint64 wholeNumber(const Json& value);
double realNumber(const Json& value);

}  // namespace vellis::jsonio
