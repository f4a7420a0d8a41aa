/*
 * Describes Kotlin in one table built on first use, with separate rules for raw and ordinary
 * strings and samples drawn from its declaration syntax.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& kotlinLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("kotlin");
        t.aliases = {QStringLiteral("kt"), QStringLiteral("kts")};
        t.keywords = WordSet(
            u"abstract actual annotation as break by catch class companion const constructor continue "
            u"crossinline data do else enum expect external final finally for fun get if import in infix "
            u"init inline inner interface internal is lateinit noinline object open operator out override "
            u"package private protected public reified return sealed set super suspend tailrec this throw "
            u"try typealias val var vararg when where while");
        t.types = WordSet(
            u"Int Long Short Byte Double Float Boolean Char String Unit Any Nothing Array List Map Set "
            u"MutableList MutableMap");
        t.literals = WordSet(u"true false null");
        t.builtIns = WordSet(
            u"println print listOf mapOf setOf mutableListOf mutableMapOf arrayOf require check lazy repeat");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"fun");
        // The word before a declared name counts here, so data class User needs only class; data,
        // sealed and inner remain ordinary keywords.
        t.classKeywords = WordSet(u"class interface object typealias");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // Kotlin's triple-quoted strings are raw, so they take a null escape character: a
        // backslash just before the closing quotes must not hide them. They precede the plain
        // quote, which is their first character.
        t.strings = {quoted(u"\"\"\"", true, QChar()), quoted(u"\""), quoted(u"'")};
        t.annotationSigil = QLatin1Char('@');
        // Overlapping samples give a Kotlin entry point more than one match: fun main( contains
        // fun as well, with weights 10 and 4. println( stays at 3 because Java's
        // System.out.println( contains it.
        t.tellTales = {tell(u"fun main(", 10),       tell(u"val ", 3),  tell(u"fun ", 4),
                       tell(u"data class", 10),      tell(u"?.let", 8), tell(u"println(", 3),
                       tell(u"companion object", 10)};
        return t;
    }();
    return table;
}

}  // namespace vellis
