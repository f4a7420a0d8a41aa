#include "core/text/highlight/SyntaxHighlighter.h"

#include "core/text/CodeHighlighting.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QSet>

#include <future>
#include <random>
#include <vector>

namespace vellis {
namespace {

// Every classed leaf as "class:text", under the classes of its ancestors ("function/title:main").
void classedLeaves(const QList<HighlightNode>& nodes, const QString& path, QSet<QString>& out) {
    for (const HighlightNode& node : nodes) {
        const QString here = node.className.isEmpty() ? path : path + node.className;
        if (!node.children.isEmpty())
            classedLeaves(node.children, here + u'/', out);
        else if (!node.className.isEmpty())
            out.insert(here + u':' + node.value);
    }
}

struct LanguageSample {
    const char* id;
    QString code;
    QStringList expected;  // classed leaves the sample must hold, among others
};

const LanguageSample kSamples[] = {
    {"cs",
     R"__(using System;
#region Demo
public class Greeter {
    // says hello
    public string Name { get; set; } = @"C:\path";
    public async Task<int> Run() => await Task.FromResult(42);
}
)__",
     {R"__(keyword:using)__", R"__(meta:#region Demo)__", R"__(class/title:Greeter)__",
      R"__(comment:// says hello)__", R"__(string:@"C:\path")__", R"__(keyword:await)__",
      R"__(number:42)__"}},
    {"java",
     R"__(import java.util.List;
@Override
public class Main {
    /* entry */
    public static void main(String[] args) {
        System.out.println("hi" + 'c' + 10L);
    }
}
)__",
     {R"__(meta:@Override)__", R"__(class/title:Main)__", R"__(comment:/* entry */)__", R"__(type:void)__",
      R"__(string:'c')__", R"__(number:10L)__"}},
    {"cpp",
     R"__(#include <iostream>
namespace demo {
template <typename T> class Box { T value; };
}
int main() {
    auto s = R"x(raw "text")x";
    std::cout << s << nullptr << 0xFFu; // done
}
)__",
     {R"__(meta:#include <iostream>)__", R"__(class/title:demo)__", R"__(keyword:template)__",
      R"__(class/title:Box)__", R"__(string:R"x(raw "text")x")__", R"__(literal:nullptr)__",
      R"__(number:0xFFu)__", R"__(comment:// done)__"}},
    {"c",
     R"__(#include <stdio.h>
struct point { int x; };
int main(void) {
    /* print */
    printf("%d\n", 42);
    return NULL == 0;
}
)__",
     {R"__(meta:#include <stdio.h>)__", R"__(class/title:point)__", R"__(type:int)__",
      R"__(built_in:printf)__", R"__(string:"%d\n")__", R"__(literal:NULL)__"}},
    {"javascript",
     R"__(const add = (a, b) => a + b;
function greet(name) {
  console.log(`hello ${name}`); // log
  return name === undefined ? null : 'x';
}
class Thing extends Base {}
)__",
     {R"__(keyword:const)__", R"__(function/title:greet)__", R"__(string:`hello ${name}`)__",
      R"__(comment:// log)__", R"__(literal:undefined)__", R"__(class/title:Thing)__"}},
    {"typescript",
     R"__(interface User { name: string; age: number }
export type Id = string;
function find(id: Id): User | undefined {
  return users.find(u => u.id === id);
}
)__",
     {R"__(class/keyword:interface)__", R"__(class/title:User)__", R"__(type:number)__",
      R"__(class/title:Id)__", R"__(function/title:find)__"}},
    {"dart",
     R"__(import 'package:flutter/material.dart';
class Counter extends StatelessWidget {
  @override
  Widget build(BuildContext context) {
    final int count = 3; // count
    return Text('count: $count');
  }
}
)__",
     {R"__(string:'package:flutter/material.dart')__", R"__(class/title:Counter)__", R"__(meta:@override)__",
      R"__(keyword:final)__", R"__(string:'count: $count')__"}},
    {"python",
     R"__(import os
@app.route("/x")
def greet(name: str) -> str:
    """Say hi."""
    if name is None:
        return f"hi {name!r}"  # comment
    return 'x' + str(0x1F) + 3.5e-2

class Greeter(Base):
    pass
)__",
     {R"__(meta:@app)__", R"__(function/keyword:def)__", R"__(function/title:greet)__",
      R"__(string:"""Say hi.""")__", R"__(string:f"hi {name!r}")__", R"__(comment:# comment)__",
      R"__(number:0x1F)__", R"__(number:3.5e-2)__", R"__(literal:None)__", R"__(class/title:Greeter)__"}},
    {"go",
     R"__(package main

import "fmt"

type Point struct{ X int }

func main() {
	p := Point{X: 1}
	if err != nil { return }
	fmt.Println(`raw`, p, nil, 3.14)
}
)__",
     {R"__(keyword:package)__", R"__(class/title:Point)__", R"__(function/title:main)__",
      R"__(string:`raw`)__", R"__(literal:nil)__", R"__(number:3.14)__"}},
    {"rust",
     R"__(#[derive(Debug)]
struct Point { x: i32 }
fn main() {
    let mut p = Point { x: 1 }; // point
    let s = r#"raw "x""#;
    println!("{:?} {}", p, 'c');
    fn inner<'a>(v: &'a str) -> Option<&'a str> { Some(v) }
}
)__",
     {R"__(meta:#[derive(Debug)])__", R"__(class/title:Point)__", R"__(type:i32)__",
      R"__(function/title:main)__", R"__(keyword:mut)__", R"__(string:r#"raw "x""#)__",
      R"__(built_in:println!)__", R"__(string:'c')__", R"__(function/title:inner)__"}},
    {"kotlin",
     R"__(data class User(val name: String)
fun main() {
    val user = User("x") // user
    println("""raw ${user.name}""")
    val n: Int? = null
}
)__",
     {R"__(keyword:data)__", R"__(class/title:User)__", R"__(function/title:main)__",
      R"__(string:"""raw ${user.name}""")__", R"__(built_in:println)__", R"__(type:Int)__"}},
    {"swift",
     R"__(import Foundation
struct Point { var x: Int }
func greet(_ name: String) -> String {
    guard let n = Optional(name) else { return "" } // guard
    return "hi \(n)"
}
@objc class Thing: NSObject {}
)__",
     {R"__(class/title:Point)__", R"__(function/title:greet)__", R"__(keyword:guard)__",
      R"__(comment:// guard)__", R"__(string:"hi \(n)")__", R"__(meta:@objc)__"}},
    {"ruby",
     R"__(require 'json'
class Greeter
  attr_accessor :name
  def greet(other)
    puts "hi #{other}" # greet
    [1, 2].each do |x| p x end
    nil
  end
end
)__",
     {R"__(built_in:require)__", R"__(class/title:Greeter)__", R"__(symbol::name)__",
      R"__(function/title:greet)__", R"__(string:"hi #{other}")__", R"__(comment:# greet)__",
      R"__(keyword:end)__", R"__(literal:nil)__"}},
    {"php",
     R"__(<?php
function greet($name) {
    // greet
    echo "hi " . $name;
    return $this->value ?? null;
}
class Greeter {}
?>
)__",
     {R"__(meta:<?php)__", R"__(function/title:greet)__", R"__(variable:$name)__", R"__(keyword:echo)__",
      R"__(variable:$this)__", R"__(class/title:Greeter)__", R"__(meta:?>)__"}},
    {"sql",
     R"__(SELECT name, COUNT(*) AS total -- count
FROM users u
WHERE u.age > 30 AND u.name LIKE 'O''Brien%'
GROUP BY name;
CREATE TABLE t (id INTEGER PRIMARY KEY);
)__",
     {R"__(keyword:SELECT)__", R"__(built_in:COUNT)__", R"__(comment:-- count)__", R"__(keyword:FROM)__",
      R"__(string:'O''Brien%')__", R"__(type:INTEGER)__"}},
    {"json",
     R"__({
  "name": "vellis",
  "version": 2,
  "tags": ["a", "b"],
  "private": true,
  "parent": null,
  "ratio": -0.5e3
}
)__",
     {R"__(attr:"name")__", R"__(string:"vellis")__", R"__(number:2)__", R"__(literal:true)__",
      R"__(literal:null)__", R"__(number:-0.5e3)__"}},
    {"yaml",
     R"__(---
name: vellis # the app
version: 2
enabled: true
items:
  - first
  - "second"
anchor: &base
  key: 'value'
)__",
     {R"__(meta:---)__", R"__(attr:name)__", R"__(comment:# the app)__", R"__(literal:true)__",
      R"__(bullet:-)__", R"__(string:"second")__", R"__(type:&base)__", R"__(string:'value')__"}},
    {"bash",
     R"__(#!/bin/bash
# deploy
for f in *.txt; do
  echo "file: $f ${HOME}" | grep -v x
done
if [ -z "$1" ]; then exit 1; fi
function cleanup() { rm -rf "$tmp"; }
)__",
     {R"__(meta:#!/bin/bash)__", R"__(comment:# deploy)__", R"__(keyword:for)__", R"__(built_in:echo)__",
      R"__(keyword:fi)__", R"__(function/title:cleanup)__", R"__(string:"$tmp")__"}},
    {"xml",
     R"__(<?xml version="1.0"?>
<!-- the root -->
<note id="1" lang='en'>
  <to>Tove &amp; Jani</to>
  <empty/>
</note>
)__",
     {R"__(meta:<?xml version="1.0"?>)__", R"__(comment:<!-- the root -->)__", R"__(tag/name:note)__",
      R"__(tag/attr:id)__", R"__(tag/string:"1")__", R"__(tag/string:'en')__", R"__(symbol:&amp;)__",
      R"__(tag/name:empty)__"}},
    {"css",
     R"__(/* layout */
body .card > a:hover, #main[data-x] {
  margin: 0 auto;
  color: #fff;
  width: 50%;
}
@media (max-width: 600px) {
  .card { padding: 4px !important; }
}
)__",
     {R"__(comment:/* layout */)__", R"__(selector-tag:body)__", R"__(selector-class:.card)__",
      R"__(selector-pseudo::hover)__", R"__(selector-id:#main)__", R"__(selector-attr:[data-x])__",
      R"__(attribute:margin)__", R"__(number:#fff)__", R"__(keyword:@media)__", R"__(number:600px)__",
      R"__(keyword:!important)__"}},
};

class LanguageSamples : public ::testing::TestWithParam<LanguageSample> {};

TEST_P(LanguageSamples, ClassTheSampleAndGiveItBackWhole) {
    const LanguageSample& sample = GetParam();
    const HighlightResult result = SyntaxHighlighter().parse(sample.code, sample.id);
    EXPECT_EQ(joinedText(result.nodes), sample.code);
    QSet<QString> leaves;
    classedLeaves(result.nodes, QString(), leaves);
    for (const QString& expected : sample.expected) EXPECT_TRUE(leaves.contains(expected)) << expected;
    EXPECT_GT(result.relevance, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSamples, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.id); });

const LanguageSample& sampleOf(const QString& id) {
    for (const LanguageSample& sample : kSamples)
        if (sample.id == id) return sample;
    throw std::logic_error("no sample");
}

TEST(SyntaxHighlighter, AliasesParseAsTheirLanguage) {
    const struct {
        const char* alias;
        const char* id;
    } aliases[] = {
        {"c#", "cs"},          {"csharp", "cs"},      {"c++", "cpp"},
        {"cc", "cpp"},         {"hpp", "cpp"},        {"h", "c"},
        {"js", "javascript"},  {"jsx", "javascript"}, {"ts", "typescript"},
        {"tsx", "typescript"}, {"py", "python"},      {"golang", "go"},
        {"rs", "rust"},        {"kt", "kotlin"},      {"kts", "kotlin"},
        {"rb", "ruby"},        {"sh", "bash"},        {"zsh", "bash"},
        {"shell", "bash"},     {"html", "xml"},       {"svg", "xml"},
        {"yml", "yaml"},       {"jsonc", "json"},     {"php8", "php"},
    };
    SyntaxHighlighter highlighter;
    for (const auto& alias : aliases) {
        const QString& code = sampleOf(alias.id).code;
        EXPECT_EQ(highlighter.parse(code, alias.alias).nodes, highlighter.parse(code, alias.id).nodes)
            << alias.alias;
    }
    EXPECT_EQ(SyntaxHighlighter::languageIds().size(), 20);
}

// Without a declared language, each sample is coloured as the language it is written in.
TEST(SyntaxHighlighter, GuessesTheLanguageOfEachSample) {
    SyntaxHighlighter highlighter;
    for (const LanguageSample& sample : kSamples) {
        const auto guessed = highlightNodes(sample.code, QString(), highlighter);
        ASSERT_TRUE(guessed) << sample.id;
        EXPECT_EQ(*guessed, highlighter.parse(sample.code, sample.id).nodes) << sample.id;
    }
}

TEST(SyntaxHighlighter, UnknownIdentifiersAreAnError) {
    SyntaxHighlighter highlighter;
    for (const char* id : {"", "cobol", "Python", " python"})
        EXPECT_THROW(highlighter.parse("x = 1", id), UnknownLanguage) << id;
}

// Text built from pieces of every sample and from characters that open or close tokens, with
// stray surrogates and pairs: every lexer must give every text back unchanged.
TEST(SyntaxHighlighter, EveryLexerGivesArbitraryTextBackWhole) {
    const unsigned seed = 7'301'129;
    std::mt19937 random(seed);
    QStringList pieces;
    for (const LanguageSample& sample : kSamples)
        for (qsizetype at = 0; at + 6 <= sample.code.size(); at += 6) pieces << sample.code.mid(at, 6);
    for (const char* piece :
         {"\"",     "'",    "`",  "/*", "*/", "//",   "#",     "<!--", "-->",  "<",    ">",
          "/>",     "{",    "}",  "[",  "]",  "(",    ")",     "\\",   "\n",   "\r\n", ":",
          ": ",     "- ",   "$",  "${", "@",  "r#\"", "R\"x(", "'a",   "0x",   "1e",   ".",
          "=begin", "=end", "<?", "?>", "&",  ";",    "--",    "\t",   "def ", "fn "})
        pieces << QString::fromUtf8(piece);
    pieces << QString(QChar(0xD800)) << QString(QChar(0xDC00)) << QStringLiteral("\U0001F600")
           << QStringLiteral("é");
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1), length(0, 60);
    SyntaxHighlighter highlighter;
    for (int round = 0; round < 1500; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
        for (const QString& id : SyntaxHighlighter::languageIds())
            ASSERT_EQ(joinedText(highlighter.parse(text, id).nodes), text)
                << "seed " << seed << " round " << round << " language " << id.toStdString();
    }
}

// A megabyte of one character: every lexer finishes and loses nothing.
TEST(SyntaxHighlighter, HugeRunsOfOneCharacterComeBackWhole) {
    SyntaxHighlighter highlighter;
    for (const char c : QByteArray("\"'`/*#<[{(\\$:-.0a \n&@")) {
        const QString text(1 << 20, QChar(c));
        for (const QString& id : SyntaxHighlighter::languageIds())
            ASSERT_EQ(joinedText(highlighter.parse(text, id).nodes).size(), text.size())
                << c << " " << id.toStdString();
    }
}

// Parses run on worker threads: the same highlighter from several at once gives what one gives.
TEST(SyntaxHighlighter, ParsesAlikeOnSeveralThreadsAtOnce) {
    const SyntaxHighlighter highlighter;
    std::vector<std::future<bool>> workers;
    for (int worker = 0; worker < 8; ++worker)
        workers.push_back(std::async(std::launch::async, [&highlighter] {
            bool same = true;
            for (const LanguageSample& sample : kSamples)
                for (const QString& id : SyntaxHighlighter::languageIds())
                    same = same && highlighter.parse(sample.code, id).nodes ==
                                       highlighter.parse(sample.code, id).nodes;
            return same;
        }));
    for (auto& worker : workers) EXPECT_TRUE(worker.get());
}

}  // namespace
}  // namespace vellis
