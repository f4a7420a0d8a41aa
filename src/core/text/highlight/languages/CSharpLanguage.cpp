/*
 * Describes C# as data, with several string forms that need their own rules beside the shared
 * quote helper, and returns the one table that the first call builds.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& csharpLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("cs");
        t.aliases = {QStringLiteral("c#"), QStringLiteral("csharp")};
        // Contextual words such as get, set, value and record sit in the same set as the reserved
        // ones, so the table itself cannot tell an accessor from a variable called value.
        t.keywords = WordSet(
            u"abstract as base break case catch checked class const continue default delegate do else enum "
            u"event explicit extern finally fixed for foreach goto if implicit in interface internal is lock "
            u"namespace new operator out override params private protected public readonly ref return sealed "
            u"sizeof stackalloc static struct switch this throw try typeof unchecked unsafe using virtual "
            u"volatile while async await var get set value yield record init nameof when where partial "
            u"global");
        t.types = WordSet(
            u"bool byte char decimal double float int long object sbyte short string uint ulong ushort void "
            u"dynamic nint nuint");
        t.literals = WordSet(u"true false null");
        t.builtIns = WordSet(u"Console Math String List Dictionary Task Exception DateTime Guid Enumerable");
        t.weakWords = WordSet(kCommonWords);
        t.classKeywords = WordSet(u"class struct interface enum record");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // Verbatim strings have no escape character and set the last flag, which quoted() leaves
        // false, because C# writes a quote inside them as two: @"a""b" is one string, and @"C:\"
        // is complete. The three-quote opener stays ahead of the plain quote, since a first-match
        // scan would otherwise read it as an empty string and a new opening quote.
        t.strings = {{QStringLiteral("$@\""), QStringLiteral("\""), QChar(), true, true},
                     {QStringLiteral("@$\""), QStringLiteral("\""), QChar(), true, true},
                     {QStringLiteral("@\""), QStringLiteral("\""), QChar(), true, true},
                     {QStringLiteral("$\""), QStringLiteral("\"")},
                     {QStringLiteral("\"\"\""), QStringLiteral("\"\"\""), QChar(), true},
                     quoted(u"\""),
                     quoted(u"'")};
        t.preprocessorLines = true;
        // Samples are cut short to cover several spellings: Console.Write is also found in
        // Console.WriteLine, and using System in using System.Linq.
        t.tellTales = {tell(u"using System", 10), tell(u"Console.Write", 8),     tell(u"namespace ", 2),
                       tell(u"{ get;", 6),        tell(u"public async Task", 6), tell(u"#region", 8)};
        return t;
    }();
    return table;
}

}  // namespace vellis
