#pragma once

#include <string>
#include <string_view>

namespace vellis {

// Joins the bytes of generated tokens into text that never splits a character: a token may end
// in the middle of a multi-byte UTF-8 sequence whose rest comes with the next token.
class Utf8PieceBuffer {
public:
    // Adds bytes and returns the longest start of the held bytes that ends on a whole sequence.
    std::string append(std::string_view bytes);
    // What is still held (an unfinished sequence at the end of the output), emptied.
    std::string takeRest();

private:
    std::string _held;
};

}  // namespace vellis
