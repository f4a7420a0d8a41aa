/*
 * Describes Python in one table built on first use, with hash comments, triple-quoted strings,
 * string prefixes and decorators.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& pythonLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("python");
        t.aliases = {QStringLiteral("py"), QStringLiteral("gyp"), QStringLiteral("ipython")};
        t.keywords = WordSet(
            u"and as assert async await break class continue def del elif else except finally for from "
            u"global if import in is lambda nonlocal not or pass raise return try while with yield match "
            u"case");
        t.literals = WordSet(u"True False None Ellipsis NotImplemented");
        t.builtIns = WordSet(
            u"print len range str int float list dict set tuple open enumerate zip map filter sorted "
            u"isinstance super self cls object type bool min max sum abs any all input");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"def");
        t.classKeywords = WordSet(u"class");
        t.lineComments = {QStringLiteral("#")};
        // Triple quotes precede single ones so that a docstring is not taken for an empty string
        // plus an opening quote. No block comment is set, since Python has none.
        t.strings = {quoted(u"\"\"\"", true), quoted(u"'''", true), quoted(u"\""), quoted(u"'")};
        // Python accepts prefixes in either case and two-letter ones in either order, so each
        // spelling is written out: r and b alone give rb, br, Rb, rB, bR, Br, RB and BR.
        t.stringPrefixes = WordSet(u"r u b f br rb fr rf R U B F BR RB FR RF Br bR Rb rB Fr fR Rf rF");
        t.annotationSigil = QLatin1Char('@');
        // The sample ):\n includes the line break, so a block header at the very end of a text
        // without one does not match.
        t.tellTales = {tell(u"def __init__(self", 10),
                       tell(u"self.", 3),
                       tell(u"):\n", 3),
                       tell(u"elif ", 5),
                       tell(u"import ", 1),
                       tell(u"print(", 2),
                       tell(u"if __name__ ==", 10)};
        return t;
    }();
    return table;
}

}  // namespace vellis
