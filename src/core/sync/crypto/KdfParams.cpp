#include "core/sync/crypto/KdfParams.h"

namespace vellis {

nlohmann::ordered_json KdfParams::toJson() {
    nlohmann::ordered_json json;
    json["algo"] = algo;
    json["memory"] = memoryKiB;
    json["iterations"] = iterations;
    json["parallelism"] = parallelism;
    json["hashLength"] = hashLength;
    return json;
}

}  // namespace vellis
