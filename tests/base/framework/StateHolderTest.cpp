#include "base/framework/StateHolder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellis;

namespace {
struct Counter {
    int count = 0;
    QString label;
    bool operator==(const Counter&) const = default;
};
class CounterHolder : public StateHolder<Counter> {
public:
    void set(Counter next) { setState(std::move(next)); }
};
}  // namespace

TEST(StateHolder, SignalsOnlyWhenTheNewValueDiffers) {
    CounterHolder holder;
    QSignalSpy changed(&holder, &StateNotifier::changed);
    holder.set(Counter{});
    EXPECT_EQ(changed.count(), 0);
    holder.set(Counter{1, "one"});
    holder.set(Counter{1, "one"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(holder.state().label, "one");
}
