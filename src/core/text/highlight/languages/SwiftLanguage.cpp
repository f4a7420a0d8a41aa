/*
 * Describes Swift in one table built on first use, with attributes, hash directives and multi-line
 * strings beside the shared comment rules.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& swiftLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("swift");
        t.keywords = WordSet(
            u"actor associatedtype async await break case catch class continue convenience default defer "
            u"deinit didSet do dynamic else enum extension fallthrough fileprivate final for func get guard "
            u"if import in indirect init inout internal is lazy let mutating nonmutating open operator "
            u"override private protocol public repeat required rethrows return self Self set some static "
            u"struct subscript super switch throw throws try typealias var weak where while willSet");
        t.types = WordSet(
            u"Int Int8 Int16 Int32 Int64 UInt Double Float Bool String Character Array Dictionary Set "
            u"Optional Any AnyObject Void Error");
        t.literals = WordSet(u"true false nil");
        t.builtIns = WordSet(u"print debugPrint fatalError precondition assert min max abs zip stride");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"func");
        // Extensions and actors are listed with the ordinary type declarations because a type name
        // follows them too, as in extension String.
        t.classKeywords = WordSet(u"class struct enum protocol extension actor");
        t.lineComments = {QStringLiteral("//")};
        t.blockComments = cBlockComments();
        // The triple quote stands before the single one that it begins with, to keep a first-match
        // scan from splitting it. Swift has no single-quoted strings, so no such rule is added.
        t.strings = {quoted(u"\"\"\"", true), quoted(u"\"")};
        t.annotationSigil = QLatin1Char('@');
        // Swift has no C preprocessor, but lines such as #if os(iOS) and #endif have the same
        // shape.
        t.preprocessorLines = true;
        // Framework imports weigh most. func gets 2, the same as in the Go table, so it does not
        // favour either language.
        t.tellTales = {
            tell(u"import UIKit", 15),       tell(u"import SwiftUI", 15), tell(u"import Foundation", 10),
            tell(u"guard let", 10),          tell(u"func ", 2),           tell(u"-> ", 1),
            tell(u"var body: some View", 10)};
        return t;
    }();
    return table;
}

}  // namespace vellis
