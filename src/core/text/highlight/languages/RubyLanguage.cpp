/*
 * Describes Ruby in one table built on first use, with symbols, instance variables and the
 * language's own block comment markers.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& rubyLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("ruby");
        t.aliases = {QStringLiteral("rb"), QStringLiteral("gemspec"), QStringLiteral("podspec"),
                     QStringLiteral("thor"), QStringLiteral("irb")};
        t.keywords = WordSet(
            u"alias and begin break case class def defined do else elsif end ensure for if in module next "
            u"not or redo rescue retry return self super then undef unless until when while yield __FILE__ "
            u"__LINE__");
        t.literals = WordSet(u"true false nil");
        t.builtIns = WordSet(
            u"puts print p require require_relative attr_accessor attr_reader attr_writer include extend "
            u"raise lambda proc loop private protected public");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"def");
        t.classKeywords = WordSet(u"class module");
        t.lineComments = {QStringLiteral("#")};
        // Ruby recognises =begin and =end only at the start of a line, so the pair sets a third
        // member that cBlockComments() leaves out; an assignment like x =begin must not open a
        // comment.
        t.blockComments = {{QStringLiteral("=begin"), QStringLiteral("=end"), true}};
        t.strings = {quoted(u"\"", true), quoted(u"'", true)};
        t.symbols = true;
        t.variableSigil = QLatin1Char('@');
        // The line break in front of end avoids matches inside words such as append or send, but
        // also means an indented end does not count. The block opener do | is far more telling and
        // gets 10.
        t.tellTales = {tell(u"require '", 5), tell(u"attr_accessor", 10), tell(u" do |", 10),
                       tell(u"puts ", 5),     tell(u"elsif ", 8),         tell(u"\nend", 4),
                       tell(u"def self.", 10)};
        return t;
    }();
    return table;
}

}  // namespace vellis
