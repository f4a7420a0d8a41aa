/*
 * Describes XML, HTML and related formats through the Markup grammar, with attribute quotes and
 * samples as its other rules.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& xmlLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("xml");
        t.aliases = {QStringLiteral("html"),  QStringLiteral("xhtml"), QStringLiteral("rss"),
                     QStringLiteral("atom"),  QStringLiteral("xsd"),   QStringLiteral("xsl"),
                     QStringLiteral("plist"), QStringLiteral("svg")};
        t.grammar = Grammar::Markup;
        // Attribute values have no backslash escapes, so path="C:\" is complete, and they may span
        // lines.
        t.strings = {quoted(u"\"", true, QChar()), quoted(u"'", true, QChar())};
        // HTML accepts <!doctype> in any case, so that sample ignores it.
        t.tellTales = {tell(u"<?xml", 20), tell(u"<!DOCTYPE", 15, Qt::CaseInsensitive), tell(u"</", 3)};
        return t;
    }();
    return table;
}

}  // namespace vellis
