#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VELLIS_LEAKS_CHECKED 1
#endif
#endif

namespace vellis::testing {

// For a test that lets an exception unwind through Qt's event delivery on purpose. Qt does not
// clean up after such an exception: what it allocated for the events and guards in flight is never
// freed. While this lives, LeakSanitizer leaves out what is allocated on this thread.
class UnwindingThroughQt {
public:
#ifdef VELLIS_LEAKS_CHECKED
    UnwindingThroughQt() { __lsan_disable(); }
    ~UnwindingThroughQt() { __lsan_enable(); }
#else
    UnwindingThroughQt() {}  // user-provided, so a test may hold one without using it
#endif
    UnwindingThroughQt(const UnwindingThroughQt&) = delete;
    UnwindingThroughQt& operator=(const UnwindingThroughQt&) = delete;
};

}  // namespace vellis::testing
