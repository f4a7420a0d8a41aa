/*
 * Describes C++ in one table built on first use, sharing its quote rules, comment pair and string
 * prefixes with C but adding raw strings and a wider vocabulary.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& cppLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("cpp");
        // The alias h is absent here because the C table lists it; the same alias in two tables
        // would make a lookup by name ambiguous.
        t.aliases = {QStringLiteral("c++"), QStringLiteral("cc"), QStringLiteral("cxx"),
                     QStringLiteral("hpp"), QStringLiteral("hh"), QStringLiteral("hxx"),
                     QStringLiteral("h++")};
        t.keywords = WordSet(
            u"alignas alignof asm auto break case catch class co_await co_return co_yield concept const "
            u"consteval constexpr constinit const_cast continue decltype default delete do dynamic_cast else "
            u"enum explicit export extern final for friend goto if inline mutable namespace new noexcept "
            u"operator override private protected public register reinterpret_cast requires return sizeof "
            u"static static_assert static_cast struct switch template this thread_local throw try typedef "
            u"typeid typename union using virtual volatile while");
        t.types = WordSet(
            u"bool char char8_t char16_t char32_t double float int long short signed unsigned void wchar_t "
            u"size_t int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t string vector map "
            u"unordered_map set unique_ptr shared_ptr optional array");
        t.literals = WordSet(u"true false nullptr NULL");
        t.builtIns =
            WordSet(u"std cout cin cerr endl printf malloc free move forward make_unique make_shared");
        t.weakWords = WordSet(kCommonWords);
        t.classKeywords = WordSet(u"class struct union enum namespace");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        t.strings = {quoted(u"\""), quoted(u"'")};
        t.stringPrefixes = WordSet(u"L u U u8");
        // Raw strings have a flag of their own because their end depends on their start:
        // R"x(a"b)x" closes only at )x", which a fixed pair of opening and closing texts cannot
        // express.
        t.rawStrings = true;
        t.preprocessorLines = true;
        // The general :: has a low weight since Rust paths use it too, and std:: contains it, so
        // std::move matches entries of weight 8 and 2. Both spellings of template are listed
        // because the samples are literal text, and a space before the bracket would defeat the
        // first one.
        t.tellTales = {tell(u"std::", 8),     tell(u"#include <iostream>", 10),
                       tell(u"template<", 6), tell(u"template <", 6),
                       tell(u"cout <<", 6),   tell(u"#include", 3),
                       tell(u"::", 2),        tell(u"nullptr", 4)};
        return t;
    }();
    return table;
}

}  // namespace vellis
