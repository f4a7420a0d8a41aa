#include "core/pipeline/audio/TranscriptStitcher.h"
#include "core/pipeline/audio/WhisperArtifacts.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellis {
namespace {

TEST(TranscriptStitcher, DropsTheWordsANewSegmentRepeats) {
    struct Case {
        const char* name;
        std::vector<QString> segments;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"first text is trimmed", {"  hello there \n"}, "hello there"},
        {"empty and blank texts are ignored", {"one two", "", " \t "}, "one two"},
        {"no overlap appends with one blank", {"one two three", "four five"}, "one two three four five"},
        {"five-word overlap ignores case and punctuation",
         {"I said and then we went to the store", "we went to the store, and bought milk"},
         "I said and then we went to the store and bought milk"},
        {"two repeated words are kept",
         {"so we said okay okay", "okay okay let us go"},
         "so we said okay okay okay okay let us go"},
        {"three repeated words are removed",
         {"so we said okay okay okay", "okay okay okay let us go"},
         "so we said okay okay okay let us go"},
        {"a text that is only overlap adds nothing",
         {"we went to the store", "to the store."},
         "we went to the store"},
        {"the remainder is rejoined with single blanks", {"a b c d", "b c d   e \t f"}, "a b c d e f"},
        {"the longest overlap wins", {"x a b c a b c", "a b c a b c y"}, "x a b c a b c y"},
        {"overlaps longer than fourteen words are cut at fourteen",
         {"w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15",
          "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 end"},
         "w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 "
         "w14 w15 end"},
        {"fourteen-word overlap is removed",
         {"w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14",
          "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 end"},
         "w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 end"},
        {"Cyrillic overlap is found",
         {"мы пошли в магазин", "Пошли в магазин, и купили молоко"},
         "мы пошли в магазин и купили молоко"},
        {"different Cyrillic words never match",
         {"привет как дела", "хорошо спасибо тебе"},
         "привет как дела хорошо спасибо тебе"},
        {"Greek overlap ignores case and final sigma",
         {"και είδαμε τον ΛΟΓΟ ΤΟΥΣ", "τον λογο τους σήμερα"},
         "και είδαμε τον ΛΟΓΟ ΤΟΥΣ σήμερα"},
        {"different Greek words never match",
         {"ένα δύο τρία", "τέσσερα πέντε έξι"},
         "ένα δύο τρία τέσσερα πέντε έξι"},
        {"different CJK words never match",
         {"我们 去了 商店", "买了 牛奶 面包"},
         "我们 去了 商店 买了 牛奶 面包"},
        {"CJK overlap ignores its punctuation",
         {"我们 去了 商店。", "我们 去了 商店 买了 牛奶"},
         "我们 去了 商店。 买了 牛奶"},
        // Words without letters or digits have no key to compare: only the same word matches.
        {"different symbol words never match",
         {"👏 👏 👏", "🎉 🎉 🎉 party time"},
         "👏 👏 👏 🎉 🎉 🎉 party time"},
        {"different punctuation runs never match",
         {"wait — … !!", "?? -- ... go"},
         "wait — … !! ?? -- ... go"},
        {"repeated symbol words are removed",
         {"we won 🎉 🎉 🎉", "🎉 🎉 🎉 party time"},
         "we won 🎉 🎉 🎉 party time"},
        {"a symbol word matches no lettered word", {"one two —", "one two three"}, "one two — one two three"},
    };
    for (const Case& c : cases) {
        TranscriptStitcher stitcher;
        for (const QString& segment : c.segments) stitcher.add(segment);
        EXPECT_EQ(stitcher.text(), c.expected) << c.name;
    }
}

TEST(TranscriptStitcher, MatchKeyKeepsTheLettersOfEveryScript) {
    struct Case {
        QString word;
        QString key;
    };
    const std::vector<Case> cases = {
        {"Hello,", "hello"},    {"(42)", "42"},     {"'tis", "tis"},
        {"don't", "don't"},     {"—", ""},          {"...", ""},
        {"«Привет»", "привет"}, {"ΛΟΓΟΣ", "λογοσ"}, {"café!", "café"},
        {"商店。", "商店"},     {"है।", "है"},        {"𝐀𝐁!", "𝐀𝐁"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptStitcher::matchKey(c.word), c.key) << c.word.toStdString();
}

TEST(StripWhisperArtifacts, RemovesBracketedNonSpeechTags) {
    struct Case {
        QString text;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"[BLANK_AUDIO]", ""},
        {"Hello [ Music ] there", "Hello there"},
        {"  spaced \n\t out  ", "spaced out"},
        {"[1.5] stays", "[1.5] stays"},
        {"[ä] stays", "[ä] stays"},
        {"[_noise_][Applause] done", "done"},
        {"before\u00a0[Laughter]\u2003after", "before after"},
        {"[\u00a0Music\u2003] after", "after"},
    };
    for (const Case& c : cases) EXPECT_EQ(stripWhisperArtifacts(c.text), c.expected) << c.text.toStdString();
}

}  // namespace
}  // namespace vellis
