/*
 * Describes Dart in one table built on first use, combining the shared comment and quote helpers
 * with rules for triple quotes, raw prefixes and annotations.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& dartLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("dart");
        t.keywords = WordSet(
            u"abstract as assert async await base break case catch class const continue covariant default "
            u"deferred do dynamic else enum export extends extension external factory final finally for get "
            u"hide if implements import in interface is late library mixin new on operator part required "
            u"rethrow return sealed set show static super switch sync this throw try typedef var when while "
            u"with yield");
        t.types =
            WordSet(u"int double num bool String List Map Set Future Stream void Object Iterable Function");
        t.literals = WordSet(u"true false null");
        t.builtIns = WordSet(u"print Widget BuildContext State StatelessWidget StatefulWidget setState");
        t.weakWords = WordSet(kCommonWords);
        t.classKeywords = WordSet(u"class mixin enum extension");
        // Dart allows $ in identifiers, so without this a name like _$UserFromJson would be split
        // at the dollar sign.
        t.identifierExtras = QStringLiteral("$");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // The triple quotes come before the single characters they begin with, so a scan that
        // takes the first match does not see ''' as an empty string followed by a new one. Only
        // the triple forms may span lines.
        t.strings = {quoted(u"'''", true), quoted(u"\"\"\"", true), quoted(u"\""), quoted(u"'")};
        t.stringPrefixes = WordSet(u"r");
        t.annotationSigil = QLatin1Char('@');
        // Weights follow how particular a sample is to Dart: final also appears in Java and gets
        // 1, while a package import gets 15.
        t.tellTales = {tell(u"import 'package:", 15),
                       tell(u"void main()", 5),
                       tell(u"Widget build(", 10),
                       tell(u"setState(", 8),
                       tell(u"@override", 6),
                       tell(u"final ", 1),
                       tell(u"late ", 3)};
        return t;
    }();
    return table;
}

}  // namespace vellis
