/*
 * Fixes the JSON in which block lists and alternative generations are stored. Encoding writes
 * compact text with a set key order and leaves out block ids, so decoded blocks come back with
 * empty ones. Decoding forgives missing, null and unknown values but not wrong types in text,
 * indent, title or the lists. The two decoders report damage differently: a block list comes back
 * empty, a generation as an empty optional.
 */
#include "core/data/model/AltGeneration.h"
#include "core/data/model/NoteVersion.h"

#include <gtest/gtest.h>

using namespace vellis;

namespace {
NoteBlock block(NoteBlockType type, const QString& text, int indent = 0, const QString& id = {}) {
    return {id, type, text, indent};
}
}  // namespace

TEST(BlockListJson, EncodesCompactlyWithFixedKeyOrderAndRawUnicode) {
    // Accented letters and curly quotes are written as they are; only the straight quotes, line
    // break and tab are escaped.
    const QList<NoteBlock> blocks{block(NoteBlockType::heading, "Café “notes”", 1, "id-1"),
                                  block(NoteBlockType::code, "sh\necho \"hi\"\t", 0, "id-2")};
    EXPECT_EQ(NoteVersion::encodeBlocks(blocks), R"([{"type":"heading","text":"Café “notes”","indent":1},)"
                                                 R"({"type":"code","text":"sh\necho \"hi\"\t","indent":0}])");
    EXPECT_EQ(NoteVersion::encodeBlocks({}), "[]");
}

TEST(BlockListJson, RoundTripKeepsTypeTextAndIndentButNotIds) {
    const QList<NoteBlock> blocks{
        block(NoteBlockType::heading, "H", 3, "a"),    block(NoteBlockType::paragraph, "p", 0, "b"),
        block(NoteBlockType::bullet, "[x] t", 2, "c"), block(NoteBlockType::numbered, "n", 4, "d"),
        block(NoteBlockType::quote, "q", 0, "e"),      block(NoteBlockType::code, "c\nx", 0, "f"),
        block(NoteBlockType::divider, "", 0, "g"),
    };
    // Ids are cleared in the expected copy because the encoding does not carry them.
    QList<NoteBlock> withoutIds = blocks;
    for (NoteBlock& b : withoutIds) b.id.clear();
    EXPECT_EQ(NoteVersion::decodeBlocks(NoteVersion::encodeBlocks(blocks)), withoutIds);
}

TEST(BlockListJson, DecodesLenientlyPerElementButRefusesDamagedLists) {
    struct Case {
        const char* text;
        QList<NoteBlock> expected;
    };
    // Elements that are not objects are skipped, and a type that is unknown or not a string reads
    // as paragraph. Indents are cut towards zero, 2.9 to 2 and -1.5 to -1, and negative ones are
    // kept. A caller cannot tell a damaged list from an empty one by the result.
    const Case cases[] = {
        {R"([{"type":"table","text":"a"}])", {block(NoteBlockType::paragraph, "a")}},
        {R"([1,{"type":"code"}])", {block(NoteBlockType::code, "")}},
        {R"([{"type":7,"text":null,"indent":null}])", {block(NoteBlockType::paragraph, "")}},
        {R"([{"type":"bullet","text":"x","indent":2.9}])", {block(NoteBlockType::bullet, "x", 2)}},
        {R"([{"type":"bullet","text":"x","indent":-1.5}])", {block(NoteBlockType::bullet, "x", -1)}},
        {R"(["a",null,[]])", {}},
        // Anything wrong gives no blocks at all, never a part of the list.
        {R"({})", {}},
        {R"([{"type":"paragraph","text":"ok"},{"text":5}])", {}},
        {R"([{"text":"a","indent":"1"}])", {}},
        {R"([{"text":"a","indent":true}])", {}},
        {R"([{"text":"a"})", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(NoteVersion::decodeBlocks(c.text), c.expected) << c.text;
}

TEST(AltGenerationJson, EncodesTheFourKeysInOrder) {
    // The block has an id here so that the round trip below shows it being dropped.
    const AltGeneration generation{
        NoteStyle::prose, "Titre", {block(NoteBlockType::paragraph, "é", 0, "id")}, {"one", "two"}};
    EXPECT_EQ(generation.encode(),
              R"({"style":"prose","title":"Titre","blocks":[{"type":"paragraph","text":"é","indent":0}],)"
              R"("summary":["one","two"]})");
    EXPECT_EQ(
        AltGeneration::decode(generation.encode()),
        (AltGeneration{NoteStyle::prose, "Titre", {block(NoteBlockType::paragraph, "é")}, {"one", "two"}}));
}

TEST(AltGenerationJson, DecodesDefaultsAndRefusesWrongTypes) {
    struct Case {
        const char* text;
        std::optional<AltGeneration> expected;
    };
    // A default generation has the outline style, an empty title and empty lists. An odd style,
    // even a number, falls back to outline, but a wrong type in title, summary or blocks refuses
    // everything, including one bad text deep inside a block.
    const Case cases[] = {
        {R"({"style":"outline"})", AltGeneration{}},
        {R"({"style":"Prose","title":null,"blocks":null,"summary":null})", AltGeneration{}},
        {R"({"style":5,"title":"t","blocks":[{"type":"quote","text":"q"}]})",
         AltGeneration{NoteStyle::outline, "t", {block(NoteBlockType::quote, "q")}, {}}},
        {R"({})", AltGeneration{}},
        {R"({"summary":["a",1]})", std::nullopt},
        {R"({"summary":"a"})", std::nullopt},
        {R"({"title":3})", std::nullopt},
        {R"({"blocks":[{"text":{}}]})", std::nullopt},
        {R"({"blocks":{}})", std::nullopt},
        {R"([])", std::nullopt},
        {"{", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AltGeneration::decode(c.text), c.expected) << c.text;
}
