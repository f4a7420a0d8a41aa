/*
 * Fills in, on the first call, a single table of C words, comment and string rules and weighted
 * sample texts, then returns a reference to that same table on every call.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& cLanguage() {
    // The lambda lets the fields be set one by one while the finished table stays const; C++ makes
    // concurrent first callers wait until it has returned.
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("c");
        t.aliases = {QStringLiteral("h")};
        t.keywords = WordSet(
            u"auto break case const continue default do else enum extern for goto if inline register "
            u"restrict return sizeof static struct switch typedef union volatile while _Alignas _Alignof "
            u"_Atomic _Bool _Generic _Noreturn _Static_assert _Thread_local");
        t.types = WordSet(
            u"char double float int long short signed unsigned void size_t ssize_t int8_t int16_t int32_t "
            u"int64_t uint8_t uint16_t uint32_t uint64_t bool FILE ptrdiff_t");
        t.literals = WordSet(u"NULL true false");
        t.builtIns = WordSet(
            u"printf fprintf sprintf snprintf scanf malloc calloc realloc free memcpy memset strlen strcmp "
            u"strcpy fopen fclose exit");
        t.weakWords = WordSet(kCommonWords);
        t.classKeywords = WordSet(u"struct union enum");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        t.strings = {quoted(u"\""), quoted(u"'")};
        t.stringPrefixes = WordSet(u"L u U u8");
        t.preprocessorLines = true;
        // Samples can overlap: a text with #include <stdio.h> contains both the entry of weight 10
        // and the bare #include of weight 3. C++ also gives #include 3, so that entry alone does
        // not separate the two languages.
        t.tellTales = {tell(u"#include <stdio.h>", 10),
                       tell(u"#include <stdlib.h>", 8),
                       tell(u"#include", 3),
                       tell(u"printf(", 3),
                       tell(u"malloc(", 4),
                       tell(u"->", 1)};
        return t;
    }();
    return table;
}

}  // namespace vellis
