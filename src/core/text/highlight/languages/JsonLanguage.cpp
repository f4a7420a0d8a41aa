/*
 * Describes JSON through its own grammar, with three literals and double-quoted strings as the
 * only further data.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& jsonLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("json");
        t.aliases = {QStringLiteral("jsonc")};
        t.grammar = Grammar::Json;
        t.literals = WordSet(u"true false null");
        // JSON has no single-quoted strings, so only the double quote is listed.
        t.strings = {quoted(u"\"")};
        return t;
    }();
    return table;
}

}  // namespace vellis
