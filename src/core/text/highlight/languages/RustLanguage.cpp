/*
 * Describes Rust in one table built on first use, using several flags for syntax that plain word
 * lists and quote pairs cannot express.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& rustLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("rust");
        t.aliases = {QStringLiteral("rs")};
        t.keywords = WordSet(
            u"as async await break const continue crate dyn else enum extern fn for if impl in let loop "
            u"match mod move mut pub ref return self Self static struct super trait type union unsafe use "
            u"where while macro_rules");
        t.types = WordSet(
            u"i8 i16 i32 i64 i128 isize u8 u16 u32 u64 u128 usize f32 f64 bool char str String Vec Option "
            u"Result Box Rc Arc HashMap");
        t.literals = WordSet(u"true false");
        t.builtIns = WordSet(u"Some None Ok Err drop");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"fn");
        t.classKeywords = WordSet(u"struct enum trait union mod");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // The single quote is left out on purpose: 'a' is a character, but in &'a str it starts a
        // lifetime and never closes, so a normal quote rule would run on through the code.
        // charOrLifetime marks this case.
        t.strings = {quoted(u"\"", true)};
        t.stringPrefixes = WordSet(u"b");
        t.rawStrings = true;
        t.charOrLifetime = true;
        t.macros = true;
        t.hashAttributes = true;
        // Arrows and double colons get 1 because PHP, C and C++ use them too, whereas let mut and
        // #[derive( are rare elsewhere and get 10.
        t.tellTales = {tell(u"fn main()", 10), tell(u"let mut ", 10), tell(u"println!", 10),
                       tell(u"&self", 10),     tell(u"pub fn ", 8),   tell(u"impl ", 4),
                       tell(u"->", 1),         tell(u"::", 1),        tell(u"#[derive(", 10)};
        return t;
    }();
    return table;
}

}  // namespace vellis
