/*
 * Fills one table with the words, quotes and tell-tales of shell scripts; it is built on the first
 * call and the same object is returned after that.
 */
#include "core/text/highlight/languages/Languages.h"

namespace vellis {

using namespace langparts;

const LanguageTable& bashLanguage() {
    static const LanguageTable table = [] {
        LanguageTable t;
        t.id = QStringLiteral("bash");
        t.aliases = {QStringLiteral("sh"), QStringLiteral("zsh"), QStringLiteral("shell")};
        t.keywords = WordSet(
            u"if then else elif fi for while until do done case esac in function select return local export "
            u"readonly declare time");
        t.literals = WordSet(u"true false");
        t.builtIns = WordSet(
            u"echo printf read cd pwd exit source test set unset shift trap eval exec alias mkdir rm cp mv "
            u"ls cat grep sed awk curl chmod sudo");
        t.weakWords = WordSet(kCommonWords);
        t.functionKeywords = WordSet(u"function");
        t.lineComments = {QStringLiteral("#")};
        // Without this the # in $# or ${#name} could be taken for a comment.
        t.hashCommentsAfterBlankOnly = true;
        // Single quotes get a null escape, so a backslash in them is ordinary text and 'a\' ends
        // at the second quote.
        t.strings = {quoted(u"\"", true), quoted(u"'", true, QChar())};
        t.variableSigil = QLatin1Char('$');
        // The line "if true; then echo hi; fi" with a line break behind it scores 8 + 3 + 5 = 16
        // here, on top of its keywords.
        t.tellTales = {tell(u"#!/bin/bash", 20), tell(u"#!/bin/sh", 20), tell(u"#!/usr/bin/env bash", 20),
                       tell(u"echo ", 3),        tell(u"$(", 3),         tell(u"${", 3),
                       tell(u"fi\n", 5),         tell(u"; then", 8),     tell(u"esac", 8)};
        return t;
    }();
    return table;
}

}  // namespace vellis
