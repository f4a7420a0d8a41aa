/*
 * Describes SQL in one table built on first use, treating words without regard to case and quotes
 * by SQL's own doubling rule.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& sqlLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("sql");
        // SQL keywords may be written in any case, so this and the other word sets here pass true
        // as the second argument; dropping it from one would make that set differ from the rest.
        t.keywords = WordSet(
            u"add all alter and any as asc autoincrement begin between by cascade case check column commit "
            u"constraint create cross database default delete desc distinct drop else end escape except "
            u"exists foreign from full group having if in index inner insert intersect into is join key left "
            u"like limit not null offset on or order outer primary references replace returning right "
            u"rollback select set table then to transaction trigger union unique update using values view "
            u"when where with",
            true);
        t.types = WordSet(
            u"int integer bigint smallint tinyint decimal numeric real float double varchar char text blob "
            u"date time timestamp datetime boolean bool serial uuid json jsonb",
            true);
        t.literals = WordSet(u"true false null", true);
        t.builtIns = WordSet(
            u"count sum avg min max coalesce ifnull nullif cast lower upper length substr substring trim "
            u"round now abs",
            true);
        // SQL supplies its own list instead of kCommonWords, limited to short words that other
        // languages or plain English also use.
        t.weakWords =
            WordSet(u"and or not in is as if to all any on by set key end case when then else", true);
        t.lineComments = {QStringLiteral("--")};
        t.blockComments = cBlockComments();
        // A quote inside SQL text is doubled, so 'it''s' is one string, and backslash has no
        // special meaning: 'C:\' is complete. Hence the null escape and the last flag. Only
        // single-quoted text may span lines; the other two forms usually enclose names.
        t.strings = {{QStringLiteral("'"), QStringLiteral("'"), QChar(), true, true},
                     {QStringLiteral("\""), QStringLiteral("\""), QChar(), false, true},
                     {QStringLiteral("`"), QStringLiteral("`"), QChar(), false, true}};
        // tell() compares case by default, so each sample asks for Qt::CaseInsensitive; otherwise
        // SELECT would not match select.
        t.tellTales = {
            tell(u"select ", 3, Qt::CaseInsensitive),      tell(u" from ", 3, Qt::CaseInsensitive),
            tell(u"insert into ", 8, Qt::CaseInsensitive), tell(u"create table ", 10, Qt::CaseInsensitive),
            tell(u" where ", 3, Qt::CaseInsensitive),      tell(u"group by ", 5, Qt::CaseInsensitive)};
        return t;
    }();
    return table;
}

}  // namespace vellis
