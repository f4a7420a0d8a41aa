/*
 * Feeds a buffer byte strings piece by piece and checks that an incomplete UTF-8 sequence is held
 * back until its last byte arrives, and that the caller can still collect what never became whole.
 */
#include "platform/llm/Utf8PieceBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellis {
namespace {

TEST(Utf8PieceBuffer, HoldsASplitCharacterUntilItIsWhole) {
    struct Case {
        const char* what;
        std::vector<std::string> appended;
        // Runs parallel to appended, index by index. An empty entry means that piece completed no
        // character.
        std::vector<std::string> handedOut;
        std::string rest;
    };
    const Case cases[] = {
        {"plain text", {"ab", "c"}, {"ab", "c"}, ""},
        {"two-byte é split", {"caf\xc3", "\xa9!"}, {"caf", "\xc3\xa9!"}, ""},
        {"three-byte dash in three", {"a\xe2", "\x80", "\x94"}, {"a", "", "\xe2\x80\x94"}, ""},
        {"four-byte emoji split", {"\xf0\x9f", "\x99\x82 ok"}, {"", "\xf0\x9f\x99\x82 ok"}, ""},
        {"unfinished at the end", {"x\xe2\x80"}, {"x"}, "\xe2\x80"},
        {"stray continuation bytes pass", {"\x80\x80"}, {"\x80\x80"}, ""},
    };
    for (const Case& c : cases) {
        Utf8PieceBuffer buffer;
        for (size_t i = 0; i < c.appended.size(); ++i)
            EXPECT_EQ(buffer.append(c.appended[i]), c.handedOut[i]) << c.what;
        EXPECT_EQ(buffer.takeRest(), c.rest) << c.what;
        // Taking the rest also empties the buffer, so a second call finds nothing.
        EXPECT_EQ(buffer.takeRest(), "") << c.what;
    }
}

}  // namespace
}  // namespace vellis
