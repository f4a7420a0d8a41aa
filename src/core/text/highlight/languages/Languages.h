#pragma once

#include "core/text/highlight/LanguageTable.h"

namespace vellis {

// One table per language, built once on first use and only read afterwards.
const LanguageTable& csharpLanguage();
const LanguageTable& javaLanguage();
const LanguageTable& cppLanguage();
const LanguageTable& cLanguage();
const LanguageTable& javascriptLanguage();
const LanguageTable& typescriptLanguage();
const LanguageTable& dartLanguage();
const LanguageTable& pythonLanguage();
const LanguageTable& goLanguage();
const LanguageTable& rustLanguage();
const LanguageTable& kotlinLanguage();
const LanguageTable& swiftLanguage();
const LanguageTable& rubyLanguage();
const LanguageTable& phpLanguage();
const LanguageTable& sqlLanguage();
const LanguageTable& jsonLanguage();
const LanguageTable& yamlLanguage();
const LanguageTable& bashLanguage();
const LanguageTable& xmlLanguage();
const LanguageTable& cssLanguage();

// Pieces many tables share.
namespace langparts {

// Words most languages have: they are classed, but finding them says nothing about the language.
inline constexpr QStringView kCommonWords =
    u"if else for while do return break continue in case default switch true false null new this import "
    u"class function var let const and or not of is as with from try catch throw int void string";

inline QList<BlockComment> cBlockComments() {
    return {{QStringLiteral("/*"), QStringLiteral("*/")}};
}

inline StringRule quoted(const char16_t* quote, bool multiline = false, QChar escape = QLatin1Char('\\')) {
    return {QString::fromUtf16(quote), QString::fromUtf16(quote), escape, multiline, false};
}

inline TellTale tell(const char16_t* text, int weight, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return {QString::fromUtf16(text), weight, cs};
}

}  // namespace langparts

}  // namespace vellis
