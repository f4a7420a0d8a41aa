/*
 * Describes CSS mostly through the Stylesheet grammar, leaving the word sets unset and adding only
 * comments, quotes and samples.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& cssLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("css");
        t.grammar = Grammar::Stylesheet;
        t.blockComments = cBlockComments();
        t.strings = {quoted(u"\""), quoted(u"'")};
        // The semicolon is part of the sample: margin: 4px; contains px; but 4px 8px does not.
        t.tellTales = {tell(u"px;", 4), tell(u"@media", 8), tell(u"!important", 6), tell(u"em;", 2)};
        return t;
    }();
    return table;
}

}  // namespace vellis
