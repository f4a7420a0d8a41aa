#include "base/framework/RunDetached.h"
#include "ui/widgets/CodeText.h"
#include "ui/widgets/note/CodeBlock.h"
#include "ui/widgets/note/CodeHighlightCache.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vellis {
namespace {

// About 200 KB of C code, different on every call so no earlier result is reused.
QString largeCode() {
    static int serial = 0;
    const QString unit = QStringLiteral(
        "static int step_%1(int value) {\n    if (value > 10) return value * 2; // twice\n"
        "    return compute(value, \"text\");\n}\n");
    QString code;
    for (int i = 0; code.size() < 200 * 1024; ++i)
        code += unit.arg(QString::number(serial) + "_" + QString::number(i));
    ++serial;
    return code;
}

// Waits on the event loop until `done` holds, counting how often a 5 ms timer got to run meanwhile.
template <class Done>
int ticksUntil(Done done, int limitMs = 60000) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QTest::qWait(5);
    return ticks;
}

TEST(CodeHighlighting, ALargeBlockShowsPlainAtOnceAndTakesItsColoursWithoutBlockingTheLoop) {
    const QString code = largeCode();
    QWidget window;
    auto* block = new CodeBlock(code, "c", "c", &window);
    window.resize(600, 400);
    QElapsedTimer shownIn;
    shownIn.start();
    window.show();
    EXPECT_TRUE(block->codeView()->spans().isEmpty());
    EXPECT_EQ(CodeHighlightCache::shared().pendingCount(), 1);

    const int ticks = ticksUntil([&] { return !block->codeView()->spans().isEmpty(); });
    ASSERT_FALSE(block->codeView()->spans().isEmpty());
    EXPECT_GT(ticks, 0);  // the loop ran while the worker highlighted
    QString joined;
    for (const CodeSpan& span : block->codeView()->spans()) joined += span.text;
    EXPECT_EQ(joined, code);
    EXPECT_EQ(CodeHighlightCache::shared().pendingCount(), 0);
}

TEST(CodeHighlighting, AViewGoneBeforeTheWorkerEndsIsSkippedAndTheResultKept) {
    const QString code = largeCode();
    auto window = std::make_unique<QWidget>();
    new CodeBlock(code, "", "", window.get());
    window->show();
    window.reset();
    ticksUntil(
        [] { return CodeHighlightCache::shared().pendingCount() == 0 && detachedTasksRunning() == 0; });
    EXPECT_TRUE(CodeHighlightCache::shared().known(code, "").has_value());
}

TEST(CodeHighlighting, EachPairIsWorkedOutOnceForEveryViewShowingIt) {
    const QString code = largeCode();
    QWidget window;
    auto* first = new CodeBlock(code, "c", "c", &window);
    auto* second = new CodeBlock(code, "c", "c", &window);
    window.show();
    EXPECT_EQ(CodeHighlightCache::shared().pendingCount(), 1);
    ticksUntil([&] { return !second->codeView()->spans().isEmpty(); });
    EXPECT_EQ(first->codeView()->spans(), second->codeView()->spans());

    // Shown again later, the pair is known and coloured on the spot.
    auto* third = new CodeBlock(code, "c", "c", &window);
    third->show();
    EXPECT_EQ(third->codeView()->spans(), first->codeView()->spans());
    EXPECT_EQ(CodeHighlightCache::shared().pendingCount(), 0);
}

TEST(CodeHighlighting, SmallCodeIsColouredWhenFirstShown) {
    QWidget window;
    auto* block = new CodeBlock("select name from notes where id = 1;", "SQL", "sql", &window);
    EXPECT_TRUE(block->codeView()->spans().isEmpty());
    window.show();
    EXPECT_FALSE(block->codeView()->spans().isEmpty());
}

}  // namespace
}  // namespace vellis
