#include "ui/theme/Theme.h"
#include "ui/widgets/note/NoteCard.h"
#include "ui/widgets/note/NoteCardPainter.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QContextMenuEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct Recorded {
    int taps = 0;
    int longPresses = 0;
    QList<QPoint> secondary;
};

NoteCardActions allActions(Recorded& recorded) {
    return {[&] { ++recorded.taps; }, [&] { ++recorded.longPresses; },
            [&](QPoint at) { recorded.secondary << at; }};
}

class NoteCardTest : public ::testing::Test {
protected:
    NoteCard* show(const NoteCardContent& content, NoteCardActions actions, QWidget* handle = nullptr) {
        auto* card = new NoteCard(content, std::move(actions), handle, &window, clock);
        card->setGeometry(30, 40, 360, card->heightForWidth(360));
        window.resize(500, 400);
        window.show();
        testing::processEvents();
        return card;
    }
    testing::ManualClock clock;
    QWidget window;
    const NoteCardContent plain{"Groceries", "Milk, eggs and bread", "09:12", false, false};
};

TEST_F(NoteCardTest, ATapCallsOnTapOnce) {
    Recorded recorded;
    NoteCard* card = show(plain, allActions(recorded));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(recorded.taps, 1);
    EXPECT_EQ(recorded.longPresses, 0);
}

TEST_F(NoteCardTest, HoldingForHalfASecondIsALongPressNotATap) {
    Recorded recorded;
    NoteCard* card = show(plain, allActions(recorded));
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 20));
    clock.advance(NoteCard::kLongPressMs - 1);
    EXPECT_EQ(recorded.longPresses, 0);
    clock.advance(1);
    EXPECT_EQ(recorded.longPresses, 1);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(recorded.taps, 0);
}

TEST_F(NoteCardTest, ASecondaryClickReportsThePointerInWindowCoordinates) {
    Recorded recorded;
    NoteCard* card = show(plain, allActions(recorded));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(12, 7), card->mapToGlobal(QPoint(12, 7)));
    QApplication::sendEvent(card, &event);
    EXPECT_EQ(recorded.secondary, QList<QPoint>{QPoint(42, 47)});
}

TEST_F(NoteCardTest, AbsentActionsLeaveTheirGesturesInert) {
    NoteCard* card = show(plain, {});
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(clock.activeTimerCount(), 0);
    clock.advance(2000);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, 20));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(12, 7), card->mapToGlobal(QPoint(12, 7)));
    QApplication::sendEvent(card, &event);
    EXPECT_FALSE(event.isAccepted());

    Recorded recorded;
    NoteCard* tapOnly = show(plain, {[&] { ++recorded.taps; }, {}, {}});
    QTest::mousePress(tapOnly, Qt::LeftButton, {}, QPoint(40, 20));
    clock.advance(2000);
    QTest::mouseRelease(tapOnly, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(recorded.taps, 1);
}

TEST_F(NoteCardTest, ALongTitleWrapsWhileThePreviewStaysOneLine) {
    const VellisTheme& theme = Theme::instance().current();
    NoteCardContent longer = plain;
    longer.title = QString("A rather long title about the week ahead ").repeated(4);
    longer.preview = QString("and a preview that goes on and on ").repeated(10);
    const NoteCardGeometry one = NoteCardPainter::geometry(plain, QRectF(0, 0, 360, 0), theme, 1.0);
    const NoteCardGeometry many = NoteCardPainter::geometry(longer, QRectF(0, 0, 360, 0), theme, 1.0);
    EXPECT_GE(many.title.height(), 3 * one.title.height());
    EXPECT_EQ(many.preview.height(), one.preview.height());
    EXPECT_GT(many.height, one.height);
}

TEST_F(NoteCardTest, TheCornerMakesRoomForThePinAndDateOnly) {
    const VellisTheme& theme = Theme::instance().current();
    NoteCardContent bare = plain;
    bare.dateText.clear();
    NoteCardContent pinned = bare;
    pinned.pinned = true;
    EXPECT_EQ(NoteCardPainter::geometry(bare, QRectF(0, 0, 360, 0), theme, 1).corner.width(), 0);
    const double pinOnly = NoteCardPainter::geometry(pinned, QRectF(0, 0, 360, 0), theme, 1).corner.width();
    pinned.dateText = "09:12";
    EXPECT_GT(pinOnly, 0);
    EXPECT_GT(NoteCardPainter::geometry(pinned, QRectF(0, 0, 360, 0), theme, 1).corner.width(), pinOnly);
}

TEST_F(NoteCardTest, TheDragHandleStandsAtTheRightEndCentred) {
    auto* handle = new QWidget;
    handle->setFixedSize(24, 24);
    NoteCard* card = show(plain, {}, handle);
    EXPECT_EQ(handle->parentWidget(), card);
    EXPECT_EQ(handle->geometry().right(), card->width() - 1);
    EXPECT_EQ(handle->geometry().center().y(), card->height() / 2 - (card->height() % 2 == 0 ? 1 : 0));
    EXPECT_EQ(card->cardRect().width(), card->width() - 24);
}

}  // namespace
}  // namespace vellis
