/*
 * Describes Java in one table built on first use, including text blocks and annotations beside the
 * shared comment and quote rules.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& javaLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("java");
        t.aliases = {QStringLiteral("jsp")};
        t.keywords = WordSet(
            u"abstract assert break case catch class const continue default do else enum extends final "
            u"finally for goto if implements import instanceof interface native new package private "
            u"protected public return static strictfp super switch synchronized this throw throws transient "
            u"try volatile while var record sealed permits yield");
        t.types = WordSet(u"boolean byte char double float int long short void");
        t.literals = WordSet(u"true false null");
        t.builtIns = WordSet(u"String System Object Integer List ArrayList Map HashMap Override Exception");
        t.weakWords = WordSet(kCommonWords);
        t.classKeywords = WordSet(u"class interface enum record");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // Text blocks span lines but still honour backslash escapes. Their opener precedes the
        // plain quote because it starts with the same character, and a first-match scan would
        // otherwise stop after two quotes.
        t.strings = {{QStringLiteral("\"\"\""), QStringLiteral("\"\"\""), QLatin1Char('\\'), true},
                     quoted(u"\""),
                     quoted(u"'")};
        t.annotationSigil = QLatin1Char('@');
        // System.out.print also covers println and printf, being a prefix of both. The dot in
        // import java. keeps javax imports from matching, and extends stays at 2 because
        // JavaScript, PHP and others use it too.
        t.tellTales = {tell(u"System.out.print", 10), tell(u"public static void main", 10),
                       tell(u"import java.", 10),     tell(u"@Override", 6),
                       tell(u"extends ", 2),          tell(u"implements ", 4)};
        return t;
    }();
    return table;
}

}  // namespace vellis
