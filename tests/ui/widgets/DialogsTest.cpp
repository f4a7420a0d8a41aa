#include "ui/theme/VellisColors.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/NameField.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/VellisHost.h"

#include "HostWindowTest.h"
#include "TestSupport.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class DialogsTest : public testing::HostWindowTest {
public:
    DialogButton* button(const char* name) { return overlay()->findChild<DialogButton*>(name); }
    NameField* field() { return overlay()->findChild<NameField*>(); }
    void tapBarrier() { QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(5, 5)); }
};

TEST_F(DialogsTest, ConfirmAnswersTrueFalseOrNothing) {
    struct Case {
        const char* how;
        std::function<void(DialogsTest&)> close;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"confirm", [](DialogsTest& t) { t.button("dialog-confirm")->click(); }, true},
        {"cancel", [](DialogsTest& t) { t.button("dialog-cancel")->click(); }, false},
        {"barrier", [](DialogsTest& t) { t.tapBarrier(); }, std::nullopt},
        {"escape", [](DialogsTest& t) { QTest::keyClick(t.overlay(), Qt::Key_Escape); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto task = showConfirmDialog(nullptr, "Delete note?", "It moves to the trash.", "Delete");
        ASSERT_NE(overlay(), nullptr);
        c.close(*this);
        EXPECT_EQ(testing::runTask(std::move(task)), c.expected);
        testing::processEvents();
        EXPECT_EQ(overlay(), nullptr);
    }
}

TEST_F(DialogsTest, ConfirmIsFilledDestructiveByDefaultAndAccentOtherwise) {
    auto destructive = showConfirmDialog(nullptr, "t", "m", "Delete");
    EXPECT_EQ(button("dialog-confirm")->fill(), VellisColors::destructive());
    EXPECT_EQ(button("dialog-cancel")->text(), "Cancel");
    tapBarrier();
    testing::runTask(std::move(destructive));

    auto plain = showConfirmDialog(nullptr, "t", "m", "Go", "Not now", false);
    EXPECT_EQ(button("dialog-confirm")->fill(), VellisColors::light().accent);
    EXPECT_EQ(button("dialog-cancel")->text(), "Not now");
    tapBarrier();
    testing::runTask(std::move(plain));
}

TEST_F(DialogsTest, NameIsTrimmedAndBlankNamesAreRefused) {
    auto task = showNameDialog(nullptr, "Notebook name", "New notebook");
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(window.focusWidget(), field());
    EXPECT_EQ(button("dialog-confirm")->text(), "Save");

    QTest::keyClicks(field(), "   ");
    button("dialog-confirm")->click();
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_NE(overlay(), nullptr) << "a blank name keeps the dialog open";

    field()->setText("  Field notes \t");
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(testing::runTask(std::move(task)), std::optional<QString>("Field notes"));
}

TEST_F(DialogsTest, NameDialogStartsWithInitialAndCancelReturnsNothingEvenAfterEdits) {
    auto task = showNameDialog(nullptr, "Name", "Rename", "Rename", "Old name");
    EXPECT_EQ(field()->text(), "Old name");
    EXPECT_EQ(field()->selectedText(), "Old name");
    QTest::keyClicks(field(), "New name");
    button("dialog-cancel")->click();
    EXPECT_EQ(testing::runTask(std::move(task)), std::nullopt);
}

TEST_F(DialogsTest, InfoResolvesWhenClosedAndFrameKeepsItsWidthRules) {
    auto task = showInfoDialog(nullptr, "Saved", "All done.");
    EXPECT_EQ(button("dialog-confirm")->text(), "OK");
    EXPECT_EQ(button("dialog-cancel"), nullptr);
    auto* frame = overlay()->findChild<DialogFrame*>();
    EXPECT_EQ(frame->width(), 440);
    window.resize(400, 600);
    testing::processEvents();
    EXPECT_EQ(frame->width(), 400 - 64);
    button("dialog-confirm")->click();
    testing::runTask(std::move(task));
}

TEST_F(DialogsTest, ClosingTheWindowEndsAnOpenDialogWithoutAnAnswer) {
    auto* other = new QWidget();
    other->resize(500, 400);
    VellisHost::registerWindow(other, clock);
    auto task = showConfirmDialog(nullptr, "t", "m", "Delete");
    delete other;
    EXPECT_EQ(testing::runTask(std::move(task)), std::nullopt);
    VellisHost::registerWindow(&window, clock);
}

TEST(DialogsWithoutWindow, ResolveAtOnceWithoutAnAnswer) {
    EXPECT_EQ(testing::runTask(showConfirmDialog(nullptr, "t", "m", "OK")), std::nullopt);
    EXPECT_EQ(testing::runTask(showNameDialog(nullptr, "h", "t")), std::nullopt);
    testing::runTask(showInfoDialog(nullptr, "t", "m"));
}

TEST_F(DialogsTest, MessagesAreShownAsPlainText) {
    auto task = showConfirmDialog(nullptr, "<i>title</i>", "<b>message</b>", "OK");
    auto* frame = overlay()->findChild<DialogFrame*>();
    auto* message = frame->findChild<PlainTextBlock*>("dialog-message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "<b>message</b>");
    tapBarrier();
    testing::runTask(std::move(task));
}

}  // namespace
}  // namespace vellis
