#include "TextTestSupport.h"
#include "core/text/MarkdownFormat.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace vellis;
using F = MarkdownFormat;

namespace {

struct FormatCase {
    const char* name;
    QString text;
    TextSelection selection;
    MarkdownFormat format;
    QString expectedText;
    TextSelection expectedSelection;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class MarkdownFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MarkdownFormatTable, EditsTextAndSelection) {
    const FormatCase& c = GetParam();
    const MarkdownEdit edit = applyMarkdownFormat(c.text, c.selection, c.format);
    EXPECT_EQ(edit.text, c.expectedText);
    EXPECT_EQ(edit.selection.start(), c.expectedSelection.start());
    EXPECT_EQ(edit.selection.end(), c.expectedSelection.end());
}

// "one two three": "one" is 0-3, "two" 4-7, "three" 8-13.
const FormatCase kWrapping[] = {
    {"bold at start", "one two three", {0, 3}, F::bold, "**one** two three", {2, 5}},
    {"bold in the middle", "one two three", {4, 7}, F::bold, "one **two** three", {6, 9}},
    {"bold at end", "one two three", {8, 13}, F::bold, "one two **three**", {10, 15}},
    {"bold, no selection: caret at end between markers", "abc", {-1, -1}, F::bold, "abc****", {5, 5}},
    {"bold, backwards selection", "one two three", {7, 4}, F::bold, "one **two** three", {6, 9}},
    {"italic keeps the word selected", "one two three", {4, 7}, F::italic, "one *two* three", {5, 8}},
    {"italic on a caret", "ab", {1, 1}, F::italic, "a**b", {2, 2}},
    {"italic on empty text", "", {0, 0}, F::italic, "**", {1, 1}},
    {"selection past the end is held to the text", "ab", {1, 9}, F::bold, "a**b**", {3, 4}},
};
INSTANTIATE_TEST_SUITE_P(Wrapping, MarkdownFormatTable, ::testing::ValuesIn(kWrapping));

// "ab\ncd\nef": lines start at 0, 3 and 6.
const FormatCase kLinePrefixes[] = {
    {"heading on caret in first line", "ab\ncd\nef", {1, 1}, F::heading, "## ab\ncd\nef", {4, 4}},
    {"heading on caret in the middle line", "ab\ncd\nef", {4, 4}, F::heading, "ab\n## cd\nef", {7, 7}},
    {"heading on caret in last line", "ab\ncd\nef", {8, 8}, F::heading, "ab\ncd\n## ef", {11, 11}},
    {"bullet over parts of three lines", "ab\ncd\nef", {1, 7}, F::bullet, "- ab\n- cd\n- ef", {3, 13}},
    {"bullet on a selection starting at a line start",
     "ab\ncd\nef",
     {3, 5},
     F::bullet,
     "ab\n- cd\nef",
     {5, 7}},
    {"selection ending after a line feed prefixes the next line too",
     "ab\ncd\nef",
     {0, 3},
     F::quote,
     "> ab\n> cd\nef",
     {2, 7}},
    {"caret right after a line feed", "ab\ncd", {3, 3}, F::quote, "ab\n> cd", {5, 5}},
    {"no selection prefixes the last line", "ab\ncd", {-1, 2}, F::bullet, "ab\n- cd", {7, 7}},
    {"empty text", "", {-1, -1}, F::heading, "## ", {3, 3}},
    {"quote twice stacks", "> ab", {0, 0}, F::quote, "> > ab", {2, 2}},
};
INSTANTIATE_TEST_SUITE_P(LinePrefixes, MarkdownFormatTable, ::testing::ValuesIn(kLinePrefixes));

}  // namespace
