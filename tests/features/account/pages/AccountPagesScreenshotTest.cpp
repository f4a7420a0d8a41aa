/*
 * Brings the account pages into chosen states and writes each as a PNG, once for each pairing of
 * two themes and two widths. forEachLook sets the theme, the suffix and the size before it calls
 * back, and save reads them, so pages are built and saved inside that callback. The checks cover
 * the picture's size, one background pixel and the writing of the file; the look itself is left to
 * the eye. Requests go to the fixture's loopback service, and countdowns move by its manual clock.
 */
#include "AccountPageFixture.h"
#include "features/account/AccountPages.h"
#include "features/account/pages/AccountButtons.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/ChangePasswordScreen.h"
#include "features/account/pages/DeleteAccountScreen.h"
#include "features/account/pages/KeyActionButton.h"
#include "features/account/pages/RecoverScreen.h"
#include "features/account/pages/RecoveryKeyScreen.h"
#include "features/account/pages/ResetAccountScreen.h"
#include "features/account/pages/SignInScreen.h"
#include "features/settings/SettingsPages.h"
#include "features/shell/NoteReadingHost.h"
#include "features/shell/SelectionState.h"
#include "router/ScreenRegistry.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisHost.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

namespace vellis {
namespace {

using testing::AccountBook;

// Pictures of the account pages for a look by eye, in both themes and both window widths.
class AccountPagesScreenshotTest : public testing::AccountPageFixture {
protected:
    static QString folder() { return testing::screenshotFolder(); }
    // The fonts are registered once, before the first page of the suite is built, and the folder
    // is printed so that whoever runs the tests can find the pictures.
    static void SetUpTestSuite() {
        VellisFonts::registerBundledFonts();
        std::printf("Screenshots: %s\n", qPrintable(folder()));
    }
    // The theme is shared by the whole process and forEachLook ends on dark, so without this a
    // later test would start in the dark theme.
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }

    // Calls shoot four times: light at 1400 and 700, then dark at 1400 and 700. An ASSERT that
    // fails inside shoot leaves that one call, and the next look still runs.
    template <class Shoot>
    void forEachLook(Shoot shoot) {
        const std::pair<Brightness, const char*> themes[] = {{Brightness::Light, "light"},
                                                             {Brightness::Dark, "dark"}};
        for (const auto& [brightness, themeName] : themes) {
            Theme::instance().setBrightness(brightness, false);
            for (const int width : {1400, 700}) {
                // The first look gives "1400x900-light", so save(page, "signin") writes
                // account-signin-1400x900-light.png.
                suffix = QStringLiteral("%1x900-%2").arg(width).arg(themeName);
                size = QSize(width, 900);
                shoot();
            }
        }
    }
    // covered: a dialog's barrier lies over the page.
    void save(QWidget& page, const QString& name, bool covered = false) {
        testing::processEvents();
        // A grab is measured in device pixels, so the size check holds at a screen scale of 1. At
        // 1400x900 the background is read at (1398, 450), and the mask keeps the upper four bits
        // of each channel: 0xFA and 0xF3 count as equal, 0xF0 and 0xEF do not.
        const QImage picture = page.grab().toImage();
        EXPECT_EQ(picture.size(), size);
        // The page paints its background, not the bare window.
        if (!covered)
            EXPECT_EQ(picture.pixelColor(size.width() - 2, size.height() / 2).rgb() & 0xF0F0F0,
                      Theme::instance().current().colors.paper.rgb() & 0xF0F0F0);
        // Saving into a folder that does not exist returns false, which fails the test here
        // instead of losing the picture silently.
        EXPECT_TRUE(
            picture.save(QDir(folder()).filePath(QStringLiteral("account-%1-%2.png").arg(name, suffix))));
    }
    // The caller owns the page. In save(*signIn(false), ...) the temporary lives to the end of the
    // statement, so it outlasts the grab.
    std::unique_ptr<SignInScreen> signIn(bool creating) {
        auto page = std::make_unique<SignInScreen>(container(), environment, creating);
        page->resize(size);
        page->show();
        return page;
    }

    // Both are set by forEachLook for the current look; before its first call they are empty.
    QString suffix;
    QSize size;
};

TEST_F(AccountPagesScreenshotTest, SignInAndSignUp) {
    forEachLook([&] {
        save(*signIn(false), "signin");
        save(*signIn(true), "create");

        auto invalid = signIn(false);
        type(invalid->emailField(), "ann@example");
        type(invalid->passwordField(), "short");
        // Nothing waits for the service here, so the picture shows what the page has to say right
        // after the click.
        invalid->mainButton()->click();
        save(*invalid, "signin-error");

        auto busy = signIn(false);
        // The hold has to be in place before the click. It keeps the login answer back, so the
        // busy state stands still while the picture is taken.
        service.holdNext("POST", "/auth/login");
        type(busy->emailField(), email);
        type(busy->passwordField(), password);
        busy->mainButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.heldCount() == 1; }, 15000));
        save(*busy, "signin-busy");
        // Letting the answer go and waiting for the page to settle ends the request before the
        // page is destroyed, and leaves nothing held for the next look.
        service.releaseHeld();
        ASSERT_TRUE(settle(*busy));

        auto code = signIn(true);
        type(code->emailField(), "bea@example.com");
        type(code->passwordField(), password);
        code->mainButton()->click();
        ASSERT_TRUE(settle(*code));
        // The code page is caught 17 s after the code was sent, with five digits entered.
        clock.advance(17'000);
        type(code->codeField(), "31415");
        code->codeButton()->click();
        save(*code, "code-countdown");
        // The service reads the same manual clock, so the next look asks for a code for the same
        // address 77 s later by its reckoning too.
        clock.advance(60'000);
    });
}

TEST_F(AccountPagesScreenshotTest, RecoveryKeyInItsThreeFlows) {
    const std::pair<RecoveryKeyFlow, const char*> flows[] = {{RecoveryKeyFlow::signup, "signup"},
                                                             {RecoveryKeyFlow::regenerate, "regenerate"},
                                                             {RecoveryKeyFlow::reset, "reset"}};
    forEachLook([&] {
        for (const auto& [flow, name] : flows) {
            RecoveryKeyScreen page(container(), environment,
                                   {"q3Xv.9LmA.bT0k.Zr7W.uE2n.Jc5H.yP8s.Df4G.hK1o.Ni6R.wM_", flow});
            page.resize(size);
            page.show();
            // One flow is shown copied and confirmed, the other two untouched. The clipboard
            // answers after 20 ms of real time, so the copied state has to be awaited before the
            // tick.
            if (flow == RecoveryKeyFlow::reset) {
                page.copyButton()->click();
                ASSERT_TRUE(QTest::qWaitFor([&] { return page.copied(); }));
                page.confirmation()->click();
            }
            save(page, QStringLiteral("recovery-key-%1").arg(name));
        }
    });
}

TEST_F(AccountPagesScreenshotTest, RecoverAndReset) {
    forEachLook([&] {
        RecoverScreen recover(container(), environment);
        recover.resize(size);
        recover.show();
        type(recover.emailField(), email);
        type(recover.keyField(), "q3Xv 9LmA bT0k!");
        type(recover.passwordField(), "new password");
        recover.mainButton()->click();
        // This returns at once if the page refused the key without starting a request.
        ASSERT_TRUE(settle(recover));
        save(recover, "recover");

        ResetAccountScreen reset(container(), environment);
        reset.resize(size);
        reset.show();
        type(reset.emailField(), email);
        type(reset.passwordField(), "new password");
        reset.acknowledgement()->click();
        save(reset, "reset-form");
        reset.sendButton()->click();
        ASSERT_TRUE(settle(reset));
        clock.advance(12'000);
        type(reset.codeField(), "314159");
        save(reset, "reset-code");
        clock.advance(60'000);
    });
}

TEST_F(AccountPagesScreenshotTest, ChangePasswordRoutedAndInThePane) {
    // The reading host below is not handed a page, so the screens are registered first; once is
    // enough, since the container outlives all four looks.
    ScreenRegistry& registry = *container().read(screenRegistryProvider);
    registerSettingsPages(registry, container());
    registerAccountPages(registry, container(), environment);
    forEachLook([&] {
        ChangePasswordScreen routed(container(), environment, false);
        routed.resize(size);
        routed.show();
        type(routed.passwordField(), "a new password");
        // The last letter is missing, so the picture shows the line for passwords that differ.
        type(routed.confirmationField(), "a new passwor");
        routed.mainButton()->click();
        save(routed, "change-password");

        const auto panes = container().read(settingsPaneProvider);
        // The stack is built before the host is shown and cleared after the picture, so each look
        // starts from the same two panes.
        panes->open(SettingsPane::account);
        panes->push(SettingsPane::changePassword);
        NoteReadingHost host(container());
        host.setInSettings(true);
        host.resize(size);
        host.show();
        save(host, "change-password-pane");
        panes->clear();
    });
}

TEST_F(AccountPagesScreenshotTest, DeleteWithTheTickAndTheConfirmation) {
    forEachLook([&] {
        DeleteAccountScreen page(container(), environment);
        page.resize(size);
        page.show();
        // The page is a window of its own here, so it is registered itself to carry the
        // confirmation dialog.
        VellisHost::registerWindow(&page, clock);
        type(page.passwordField(), password);
        page.acknowledgement()->click();
        save(page, "delete");
        page.mainButton()->click();
        // This spends real time, which the manual clock does not measure, to let the dialog come
        // up.
        QTest::qWait(450);
        save(page, "delete-confirm", true);
        // The dialog is ended and its events are run while the page still exists, so that whatever
        // awaits the answer does not resume on a destroyed page.
        for (auto* overlay : ModalOverlay::openOverlays(&page)) overlay->finish();
        testing::processEvents();
        VellisHost::unregisterWindow(&page);
    });
}

}  // namespace
}  // namespace vellis
