#pragma once

#include <nlohmann/json.hpp>

namespace vellis {

// The password derivation stored with the account. The program always derives with these values
// and never reads them back from the service.
struct KdfParams {
    static constexpr char algo[] = "argon2id";
    static constexpr int memoryKiB = 19456;
    static constexpr int iterations = 2;
    static constexpr int parallelism = 1;
    static constexpr int hashLength = 32;

    // Key order is part of the exchanged text; dump() writes it without blanks.
    static nlohmann::ordered_json toJson();
};

}  // namespace vellis
