/*
 * Checks that a cancel token runs the closer bound to it at most once, whichever of bind and
 * cancel comes first, and that unbind takes the closer away before a later cancel can reach it.
 * The closers are lambdas that count their runs, so no connection is needed. The last test covers
 * the two busy checks of the exception instead.
 */
#include "core/sync/cloud/ZovCancelToken.h"

#include "core/sync/SyncApiException.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(ZovCancelToken, CancelClosesTheBoundConnectionOnceAndForgetsIt) {
    ZovCancelToken token;
    int closed = 0;
    token.bind([&] { ++closed; });
    EXPECT_FALSE(token.cancelled());
    token.cancel();
    EXPECT_TRUE(token.cancelled());
    EXPECT_EQ(closed, 1);
    token.cancel();
    EXPECT_EQ(closed, 1);
}

TEST(ZovCancelToken, AConnectionBoundAfterCancelIsClosedAtOnce) {
    ZovCancelToken token;
    token.cancel();
    int closed = 0;
    token.bind([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    token.cancel();
    EXPECT_EQ(closed, 1);
}

TEST(ZovCancelToken, AnUnboundConnectionIsNotClosedByALaterCancel) {
    ZovCancelToken token;
    int closed = 0;
    token.bind([&] { ++closed; });
    token.unbind();
    token.cancel();
    EXPECT_EQ(closed, 0);
}

TEST(SyncApiException, BusyTestsReadTheStatusAndTheGlobalMarker) {
    struct Case {
        int status;
        const char* error;
        bool busy;
        bool busyGlobal;
    };
    // The third row ends in a space: it is still busy, but not global, so the marker must match
    // whole. The 503 row carries the marker and is neither, so both checks need status 429.
    for (const Case& c :
         {Case{429, "zov_busy_global", true, true}, Case{429, "zov_busy", true, false},
          Case{429, "zov_busy_global ", true, false}, Case{503, "zov_busy_global", false, false},
          Case{0, "network error: refused", false, false}}) {
        const SyncApiException error(c.status, QString::fromLatin1(c.error));
        EXPECT_EQ(error.isZovBusy(), c.busy) << c.status << ' ' << c.error;
        EXPECT_EQ(error.isZovBusyGlobal(), c.busyGlobal) << c.status << ' ' << c.error;
    }
}

}  // namespace
}  // namespace vellis
