/*
 * Builds the YAML highlighting table on the first call and returns the same object ever after; the
 * function-local static makes that first build thread-safe, and callers hold a reference that
 * stays valid while the program runs.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& yamlLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("yaml");
        t.aliases = {QStringLiteral("yml")};
        t.grammar = Grammar::Yaml;
        t.literals = WordSet(u"true false null yes no on off ~", true);
        t.lineComments = {QStringLiteral("#")};
        t.hashCommentsAfterBlankOnly = true;
        t.strings = {quoted(u"\""), {QStringLiteral("'"), QStringLiteral("'"), QChar(), false, true}};
        return t;
    }();
    return table;
}

}  // namespace vellis
