/*
 * Finds the table for a language name, runs the scanner its grammar asks for over a fresh
 * LexContext and returns what finish() collects. The table list and the name map are built on
 * first use and only read afterwards, so no parse leaves state for the next.
 */
#include "core/text/highlight/SyntaxHighlighter.h"

#include "core/text/highlight/LexContext.h"
#include "core/text/highlight/languages/Languages.h"

#include <QHash>

namespace vellis {

namespace {

const QList<const LanguageTable*>& tables() {
    // Only addresses are kept, so each function must return a table that outlives the list, as
    // bashLanguage() does with its static.
    static const QList<const LanguageTable*> all = {
        &csharpLanguage(),     &javaLanguage(),  &cppLanguage(),    &cLanguage(),   &javascriptLanguage(),
        &typescriptLanguage(), &dartLanguage(),  &pythonLanguage(), &goLanguage(),  &rustLanguage(),
        &kotlinLanguage(),     &swiftLanguage(), &rubyLanguage(),   &phpLanguage(), &sqlLanguage(),
        &jsonLanguage(),       &yamlLanguage(),  &bashLanguage(),   &xmlLanguage(), &cssLanguage(),
    };
    return all;
}

const QHash<QString, const LanguageTable*>& byName() {
    static const QHash<QString, const LanguageTable*> names = [] {
        QHash<QString, const LanguageTable*> map;
        for (const LanguageTable* table : tables()) {
            // insert() replaces an existing entry, so a name used by two tables leads to the later
            // one.
            map.insert(table->id, table);
            for (const QString& alias : table->aliases) map.insert(alias, table);
        }
        return map;
    }();
    return names;
}

}  // namespace

HighlightResult SyntaxHighlighter::parse(const QString& code, const QString& languageId) const {
    const LanguageTable* table = byName().value(languageId);
    // The lookup gives null for an unknown name and is case-sensitive, so a name must match
    // exactly.
    if (!table) throw UnknownLanguage(QStringLiteral("Unknown language: %1").arg(languageId));
    LexContext lexer(code, *table);
    // A grammar with no case here would produce no nodes, only a relevance from the tell-tales.
    switch (table->grammar) {
        case Grammar::Code:
            lexCode(lexer);
            break;
        case Grammar::Json:
            lexJson(lexer);
            break;
        case Grammar::Yaml:
            lexYaml(lexer);
            break;
        case Grammar::Markup:
            lexMarkup(lexer);
            break;
        case Grammar::Stylesheet:
            lexStylesheet(lexer);
            break;
    }
    return lexer.finish();
}

QStringList SyntaxHighlighter::languageIds() {
    QStringList ids;
    for (const LanguageTable* table : tables()) ids << table->id;
    return ids;
}

QStringList SyntaxHighlighter::allNames() {
    return byName().keys();
}

}  // namespace vellis
