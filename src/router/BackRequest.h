#pragma once

namespace vellis {

// A root page that decides for itself what a back request (Escape, the mouse's back button) does
// while it is the top page. Pages without it are popped when there is a page below.
class TakesBackRequests {
public:
    virtual ~TakesBackRequests() = default;
    // True when the page handled the request (popping itself or not).
    virtual bool takeBackRequest() = 0;
};

}  // namespace vellis
