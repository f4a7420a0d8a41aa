/*
 * Describes JavaScript in one table built on first use, which the TypeScript table also copies as
 * its starting point.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& javascriptLanguage() {
    static const LanguageTable table = [] {
        // Fields set here reach TypeScript unless that function assigns them again; literals,
        // built-ins, comments and strings are among those it keeps, so a change to them affects
        // both languages.
        LanguageTable t;
        t.id = QStringLiteral("javascript");
        t.aliases = {QStringLiteral("js"), QStringLiteral("jsx"), QStringLiteral("mjs"),
                     QStringLiteral("cjs")};
        t.keywords = WordSet(
            u"as async await break case catch class const continue debugger default delete do else export "
            u"extends finally for from function get if import in instanceof let new of return set static "
            u"super switch this throw try typeof var void while with yield");
        t.literals = WordSet(u"true false null undefined NaN Infinity");
        t.builtIns = WordSet(
            u"console window document Math JSON Promise Array Object String Number Boolean Map Set Date "
            u"RegExp Error Symbol require module exports process globalThis setTimeout setInterval fetch");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"function");
        t.classKeywords = WordSet(u"class");
        t.identifierExtras = QStringLiteral("$");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // Template literals are the only strings here that may span lines, and they keep the
        // backslash escape that quoted() supplies by default.
        t.strings = {quoted(u"`", true), quoted(u"\""), quoted(u"'")};
        // The sample function( has no space, so it finds anonymous functions but not function
        // run(, whose name stands in between.
        t.tellTales = {tell(u"console.log", 8), tell(u"=>", 2),        tell(u"===", 4),
                       tell(u"require(", 5),    tell(u"document.", 5), tell(u"module.exports", 8),
                       tell(u"function(", 3)};
        return t;
    }();
    return table;
}

}  // namespace vellis
