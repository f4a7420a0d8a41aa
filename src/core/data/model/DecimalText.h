#pragma once

#include <QString>

namespace vellis {

// A number written with a fixed count of decimals for people to read. Exact ties round away from
// zero (0.125 -> "0.13"), unlike printf, which rounds them to even.
QString decimalText(double value, int decimals);

}  // namespace vellis
