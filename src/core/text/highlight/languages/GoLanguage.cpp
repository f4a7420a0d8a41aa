/*
 * Describes Go in one table built on first use, with a string rule for raw backquoted text and
 * samples taken from common Go idioms.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& goLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("go");
        t.aliases = {QStringLiteral("golang")};
        t.keywords = WordSet(
            u"break case chan const continue default defer else fallthrough for func go goto if import "
            u"interface map package range return select struct switch type var");
        t.types = WordSet(
            u"bool byte complex64 complex128 error float32 float64 int int8 int16 int32 int64 rune string "
            u"uint uint8 uint16 uint32 uint64 uintptr any");
        t.literals = WordSet(u"true false nil iota");
        t.builtIns = WordSet(
            u"append cap close complex copy delete imag len make new panic print println real recover min "
            u"max clear");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"func");
        // Go puts the name after type, as in type Server struct, so struct and interface are left
        // as plain keywords.
        t.classKeywords = WordSet(u"type");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // A null QChar replaces the default backslash because Go's backquoted strings have no
        // escapes: `C:\` is complete, and treating its backslash as an escape would swallow the
        // closing quote. These strings may also span lines.
        t.strings = {quoted(u"`", true, QChar()), quoted(u"\""), quoted(u"'")};
        t.tellTales = {tell(u"package main", 15), tell(u"func ", 2),       tell(u":=", 3),   tell(u"fmt.", 8),
                       tell(u"import (", 8),      tell(u"err != nil", 10), tell(u"chan ", 4)};
        return t;
    }();
    return table;
}

}  // namespace vellis
