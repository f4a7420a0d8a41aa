#pragma once

#include <QChar>
#include <QString>

namespace vellis {

// Note text patterns follow the classic script-engine regex rules: a blank is any Unicode space
// (U+00A0 included) while word characters stay ASCII, and "." stops at every line terminator.
// PCRE's own \s, \w and "." differ on both counts, so patterns spell these classes out.

// The blanks, as the inside of a character class.
inline const QString kBlankClass = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"
    "\\x{FEFF}");

// Any character but a line terminator: what "." means in those patterns.
inline const QString kNotLineBreak = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");

constexpr bool isBlank(char16_t c) {
    return c == u'\t' || c == u'\n' || c == 0x0B || c == u'\f' || c == u'\r' || c == u' ' || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

constexpr bool isAsciiWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

}  // namespace vellis
