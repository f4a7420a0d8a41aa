#include "core/data/model/DecimalText.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vellis {

namespace {
// Enough extra digits that a double just below a tie never prints as the tie itself.
constexpr int kGuardDigits = 40;
}  // namespace

QString decimalText(double value, int decimals) {
    if (!std::isfinite(value)) return QString::number(value);
    decimals = std::max(decimals, 0);
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // printf writes the exact binary value's digits; rounding is done here on those digits.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals + kGuardDigits, magnitude);
    QByteArray digits(length + 1, '\0');
    std::snprintf(digits.data(), digits.size(), "%.*f", decimals + kGuardDigits, magnitude);
    digits.truncate(length);

    const qsizetype point = digits.indexOf('.');
    const bool roundUp = digits.at(point + 1 + decimals) >= '5';
    QByteArray kept = digits.left(decimals > 0 ? point + 1 + decimals : point);
    if (roundUp) {
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '.') continue;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                kept[i] = static_cast<char>(kept[i] + 1);
                break;
            }
        }
        if (i < 0) kept.prepend('1');
    }
    const bool allZero = kept.count('0') + kept.count('.') == kept.size();
    if (negative && !allZero) kept.prepend('-');
    return QString::fromLatin1(kept);
}

}  // namespace vellis
