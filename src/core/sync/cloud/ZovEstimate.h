#pragma once

namespace vellis {

// One line of the service's processing-time model: interceptMs + slopePerByte × bytes.
struct ZovEstimateLine {
    double interceptMs = 0;
    double slopePerByte = 0;
    int sampleCount = 0;

    bool operator==(const ZovEstimateLine&) const = default;
};

// The preparation step and the two transcription modes.
struct ZovEstimate {
    ZovEstimateLine prep;
    ZovEstimateLine speed;
    ZovEstimateLine accuracy;

    bool operator==(const ZovEstimate&) const = default;
};

}  // namespace vellis
