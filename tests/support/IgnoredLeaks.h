#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VELLIS_HAS_LSAN 1
#endif
#endif

namespace vellis::testing {

// While one lives, what this thread allocates is never reported as leaked. Only for calls into a
// library Vellis does not build that is known to leak: Qt 6.4's FFmpeg media backend never frees
// the codec options it opens each new source with.
class IgnoredLeaks {
public:
    IgnoredLeaks() {
#ifdef VELLIS_HAS_LSAN
        __lsan_disable();
#endif
    }
    ~IgnoredLeaks() {
#ifdef VELLIS_HAS_LSAN
        __lsan_enable();
#endif
    }
    IgnoredLeaks(const IgnoredLeaks&) = delete;
    IgnoredLeaks& operator=(const IgnoredLeaks&) = delete;
};

}  // namespace vellis::testing
