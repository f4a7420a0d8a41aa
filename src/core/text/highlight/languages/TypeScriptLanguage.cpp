/*
 * Derives the TypeScript table from the JavaScript one and replaces only the fields in which the
 * two differ.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& typescriptLanguage() {
    static const LanguageTable table = [] {
        // This is a copy, so the shared JavaScript table stays unchanged. The call builds that
        // table first if needed; it must never call back here, as re-entering a static's
        // initialisation is undefined behaviour.
        LanguageTable t = javascriptLanguage();
        t.id = QStringLiteral("typescript");
        t.aliases = {QStringLiteral("ts"), QStringLiteral("tsx"), QStringLiteral("mts"),
                     QStringLiteral("cts")};
        // Assignment replaces the copied set rather than adding to it, so JavaScript's keywords
        // are repeated here.
        t.keywords = WordSet(
            u"as async await break case catch class const continue debugger declare default delete do else "
            u"enum export extends finally for from function get if implements import in infer instanceof "
            u"interface is keyof let module namespace new of private protected public readonly return "
            u"satisfies set static super switch this throw try type typeof var void while with yield "
            u"abstract override");
        t.types = WordSet(u"string number boolean any unknown never object bigint symbol void");
        t.classKeywords = WordSet(u"class interface enum type namespace");
        // Type annotations tip the balance: console.log gets 6 here against 8 in JavaScript, while
        // => and === weigh the same in both.
        t.tellTales = {tell(u": string", 6),   tell(u": number", 6),     tell(u": boolean", 6),
                       tell(u"interface ", 4), tell(u"export type ", 6), tell(u"=>", 2),
                       tell(u"===", 4),        tell(u"console.log", 6),  tell(u"readonly ", 4),
                       tell(u"<T>", 3)};
        return t;
    }();
    return table;
}

}  // namespace vellis
