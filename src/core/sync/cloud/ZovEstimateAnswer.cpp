/*
 * Converts the service's JSON estimate into plain numbers, one line for each of three keys. Each
 * line is looked up by name and its fields go through numberField(), which separates absent values
 * from wrongly typed ones before the callers convert them.
 */
#include "core/sync/cloud/ZovEstimateAnswer.h"

#include "core/sync/SyncApiException.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;

// The pointer refers into the given JSON and is valid only as long as that object; null stands for
// an absent or null field.
const Json* numberField(const Json& line, const char* key) {
    const auto found = line.find(key);
    if (found == line.end() || found->is_null()) return nullptr;
    if (!found->is_number())
        throw SyncApiTypeError(QStringLiteral("The estimate's \"%1\" is not a number.").arg(key));
    return &*found;
}

double doubleField(const Json& line, const char* key) {
    const Json* value = numberField(line, key);
    return value ? value->get<double>() : 0.0;
}

// Truncated toward zero, and held inside the range of int.
int intField(const Json& line, const char* key) {
    const Json* value = numberField(line, key);
    if (!value) return 0;
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    // Unsigned is tested first because the library counts unsigned values as integers too, and a
    // huge one would turn negative when read as signed. 3000000000 is held at 2147483647.
    if (value->is_number_unsigned())
        return int(std::min<std::uint64_t>(value->get<std::uint64_t>(), highest));
    if (value->is_number_integer())
        return int(std::clamp<std::int64_t>(value->get<std::int64_t>(), lowest, highest));
    const double number = std::trunc(value->get<double>());
    // NaN passes through a clamp unchanged, and converting it to int is undefined. An ordinary
    // fraction such as -2.9 becomes -2.
    if (std::isnan(number)) return 0;
    return int(std::clamp<double>(number, lowest, highest));
}

ZovEstimateLine lineOf(const Json& answer, const char* key) {
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_object()) return {};
    return {doubleField(*found, "interceptMs"), doubleField(*found, "slopePerByte"),
            intField(*found, "sampleCount")};
}

}  // namespace

// Looking up a key in an answer that is not an object finds nothing, so such an answer gives three
// zero lines.
ZovEstimate zovEstimateFromAnswer(const nlohmann::ordered_json& answer) {
    return {lineOf(answer, "prep"), lineOf(answer, "speed"), lineOf(answer, "accuracy")};
}

}  // namespace vellis
