#include "platform/llm/Utf8PieceBuffer.h"

#include <utility>

namespace vellis {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the sequence a leading byte opens; 1 for bytes that open none.
size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Where the whole sequences end: before a last sequence that still misses bytes, else the end.
size_t completeLength(const std::string& bytes) {
    const size_t size = bytes.size();
    // A sequence is at most 4 bytes long, so its lead is among the last 4.
    for (size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if (isContinuation(byte)) continue;
        return sequenceLength(byte) > back ? size - back : size;
    }
    return size;
}

}  // namespace

std::string Utf8PieceBuffer::append(std::string_view bytes) {
    _held.append(bytes);
    const size_t complete = completeLength(_held);
    std::string whole = _held.substr(0, complete);
    _held.erase(0, complete);
    return whole;
}

std::string Utf8PieceBuffer::takeRest() {
    return std::exchange(_held, {});
}

}  // namespace vellis
