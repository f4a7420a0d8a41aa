#include "TestSupport.h"
#include "platform/llm/PieceRelay.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vellis {
namespace {

TEST(PieceRelay, DeliversWorkerPiecesInOrderOnItsOwnThread) {
    QStringList received;
    bool onRelayThread = true;
    PieceRelay relay([&](const QString& piece) {
        onRelayThread = onRelayThread && QThread::currentThread() == qApp->thread();
        received.append(piece);
    });
    std::thread worker([send = relay.sender()] {
        for (int i = 0; i < 500; ++i) send(std::to_string(i));
    });
    worker.join();
    // Some pieces arrive through the event loop, the rest when asked for.
    testing::processEvents(1);
    relay.deliverPending();
    ASSERT_EQ(received.size(), 500);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(received[i], QString::number(i));
    EXPECT_TRUE(onRelayThread);
}

TEST(PieceRelay, NothingArrivesAfterTheRelayIsGone) {
    int received = 0;
    std::function<void(const std::string&)> send;
    {
        PieceRelay relay([&](const QString&) { ++received; });
        send = relay.sender();
        send("queued before the end");
    }
    send("sent after the end");
    testing::processEvents();
    EXPECT_EQ(received, 0);
}

}  // namespace
}  // namespace vellis
