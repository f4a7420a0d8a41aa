/*
 * Describes PHP in one table built on first use, adding variables marked by a dollar sign and the
 * tags that switch between PHP and surrounding markup.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& phpLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("php");
        t.aliases = {QStringLiteral("php3"), QStringLiteral("php4"), QStringLiteral("php5"),
                     QStringLiteral("php7"), QStringLiteral("php8")};
        // PHP keywords ignore letter case, so this set passes true as the second argument, which
        // most tables leave at its default. The literals below do not, and list TRUE beside true
        // instead; a mixed form such as True is not in that list.
        t.keywords = WordSet(
            u"abstract and array as break callable case catch class clone const continue declare default do "
            u"echo else elseif empty enddeclare endfor endforeach endif endswitch endwhile enum extends "
            u"final finally fn for foreach function global goto if implements include include_once "
            u"instanceof insteadof interface isset list match namespace new or print private protected "
            u"public readonly require require_once return static switch throw trait try unset use var while "
            u"xor yield",
            true);
        t.types = WordSet(u"int float bool string void mixed object iterable never");
        t.literals = WordSet(u"true false null TRUE FALSE NULL");
        t.builtIns = WordSet(
            u"strlen count in_array array_map array_filter json_encode json_decode sprintf implode explode "
            u"str_replace");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"function");
        t.classKeywords = WordSet(u"class interface trait enum");
        t.lineComments = {QStringLiteral("//"), QStringLiteral("#")};
        t.blockComments = cBlockComments();
        // Both quote styles may span lines in PHP, unlike in the C-like tables, so a string left
        // open at a line end is still a string on the next.
        t.strings = {quoted(u"\"", true), quoted(u"'", true)};
        t.variableSigil = QLatin1Char('$');
        t.metaMarkers = {QStringLiteral("<?php"), QStringLiteral("<?="), QStringLiteral("?>")};
        // The opening tag is close to proof and gets 20. $this-> contains ->, so it matches
        // entries of weight 10 and 1, while a lone -> could equally be C.
        t.tellTales = {tell(u"<?php", 20), tell(u"$this->", 10), tell(u"echo ", 3), tell(u"->", 1),
                       tell(u"function ", 1)};
        return t;
    }();
    return table;
}

}  // namespace vellis
