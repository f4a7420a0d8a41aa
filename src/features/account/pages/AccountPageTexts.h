#pragma once

#include <QColor>
#include <QString>

namespace vellis::accounttexts {

// Error lines have a colour of their own, a shade away from the destructive one.
inline const QColor errorColor{0xB3, 0x40, 0x2E};

// Shared by every account page.
inline const QString networkError = QStringLiteral("Network error. Check your connection.");
inline const QString somethingWentWrong = QStringLiteral("Something went wrong. Please try again.");
inline const QString tooManyAttempts = QStringLiteral("Too many attempts. Wait a minute and try again.");
inline const QString verificationUnavailable =
    QStringLiteral("Email verification is temporarily unavailable. Try again shortly.");
inline const QString wrongCode = QStringLiteral("Incorrect or expired code. Check the email or resend.");
inline const QString enterSixDigitCode = QStringLiteral("Enter the 6-digit code from the email.");
inline const QString resendCode = QStringLiteral("Resend code");
inline QString resendCodeIn(int seconds) {
    return QStringLiteral("Resend code (%1s)").arg(seconds);
}
inline const QString checkYourEmail = QStringLiteral("Check your email");
inline const QString emailLabel = QStringLiteral("Email");
inline const QString passwordLabel = QStringLiteral("Password");
inline const QString newPasswordLabel = QStringLiteral("New password");
inline const QString codeLabel = QStringLiteral("Verification code");
inline const QString showPassword = QStringLiteral("Show password");
inline const QString hidePassword = QStringLiteral("Hide password");
inline const QString back = QStringLiteral("Back");

// Sign-in and sign-up.
inline const QString signInHeader = QStringLiteral("Sync");
inline const QString createTitle = QStringLiteral("Create your account");
inline const QString signInTitle = QStringLiteral("Welcome back");
inline const QString signInIntro = QStringLiteral(
    "Your notes are end-to-end encrypted. We can never read your notes or reset your password for you.");
inline const QString createAccount = QStringLiteral("Create account");
inline const QString signIn = QStringLiteral("Sign in");
inline const QString toSignIn = QStringLiteral("Already have an account? Sign in");
inline const QString toCreate = QStringLiteral("New to Vellis? Create an account");
inline const QString forgotPassword = QStringLiteral("Forgot your password?");
inline QString codeSentIntro(const QString& email) {
    return QStringLiteral("We sent a 6-digit code to ") + email +
           QStringLiteral(". Enter it below to finish creating your account.");
}
inline const QString verifyAndCreate = QStringLiteral("Verify and create account");
inline const QString useDifferentEmail = QStringLiteral("Use a different email");
inline const QString invalidSignInInput =
    QStringLiteral("Enter a valid email and a password of 8+ characters.");
inline const QString wrongCredentials = QStringLiteral("Incorrect email or password.");
inline const QString emailRegistered = QStringLiteral("This email already has an account. Sign in below.");

// Recovery key.
inline const QString recoveryKeyTitle = QStringLiteral("Save your recovery key");
inline const QString recoveryKeyIntro = QStringLiteral(
    "Write this down or store it in a password manager. If you ever forget your password and aren’t signed "
    "in on another device, this key is the only way to recover your encrypted notes. We can’t show it "
    "again.");
inline const QString regeneratedKeyIntro = QStringLiteral(
    "This new key replaces your old one, which has stopped working. Write it down or store it in a password "
    "manager. If you ever forget your password and aren’t signed in on another device, this key is the only "
    "way to recover your encrypted notes. We can’t show it again.");
inline const QString copyToClipboard = QStringLiteral("Copy to clipboard");
inline const QString copied = QStringLiteral("Copied");
inline const QString saveRecoveryKit = QStringLiteral("Save recovery kit");
inline const QString saved = QStringLiteral("Saved");
inline const QString keySavedStatement = QStringLiteral("I’ve saved my recovery key somewhere safe.");
inline const QString continueLabel = QStringLiteral("Continue");

// Recover with the recovery key.
inline const QString recoverHeader = QStringLiteral("Recover account");
inline const QString recoverTitle = QStringLiteral("Reset your password");
inline const QString recoverIntro = QStringLiteral(
    "Enter the one-time recovery key you saved when you created your account. It unlocks your notes so you "
    "can "
    "set a new password — without it, a forgotten password can’t be reset.");
inline const QString recoveryKeyLabel = QStringLiteral("Recovery key");
inline const QString resetPassword = QStringLiteral("Reset password");
inline const QString lostKeyToo = QStringLiteral("Lost your recovery key too?");
inline const QString invalidRecoverInput =
    QStringLiteral("Enter your email, your recovery key, and a new password of 8+ characters.");
inline const QString keyDoesNotMatch = QStringLiteral("That recovery key doesn’t match this account.");
inline const QString noRecoveryKeyOnFile = QStringLiteral("This account has no recovery key on file.");
inline const QString malformedRecoveryKey = QStringLiteral("That doesn’t look like a valid recovery key.");

// Reset the account.
inline const QString resetHeader = QStringLiteral("Reset account");
inline const QString resetTitle = QStringLiteral("Start over");
inline const QString resetWarning = QStringLiteral(
    "Lost your recovery key too? Resetting permanently destroys all data synced to your account — cloud "
    "notes "
    "and audio backups cannot be recovered. Notes still on your devices remain, and re-upload when you sign "
    "in "
    "there.");
inline const QString resetAdvice = QStringLiteral(
    "Still signed in on another device? Change your password from the Settings menu on that device to avoid "
    "data loss.");
inline const QString resetAcknowledgement =
    QStringLiteral("I understand my synced data will be permanently erased.");
inline const QString sendVerificationCode = QStringLiteral("Send verification code");
inline QString resetCodeIntro(const QString& email) {
    return QStringLiteral("We sent a 6-digit code to ") + email +
           QStringLiteral(
               ". Entering it will erase your synced data and reset the account with your new password.");
}
inline const QString resetAndErase = QStringLiteral("Reset account and erase data");
inline const QString goBack = QStringLiteral("Go back");
inline const QString invalidResetInput =
    QStringLiteral("Enter your email and a new password of 8+ characters.");
inline const QString noAccountForEmail = QStringLiteral("No account found for this email.");

// Change the password.
inline const QString changePasswordHeader = QStringLiteral("Change password");
inline const QString changePasswordTitle = QStringLiteral("Choose a new password");
inline const QString changePasswordIntro = QStringLiteral(
    "Your notes stay encrypted under the same key—only the password that unlocks it changes. You’ll use the "
    "new "
    "password the next time you sign in on another device.");
inline const QString confirmNewPasswordLabel = QStringLiteral("Confirm new password");
inline const QString changePassword = QStringLiteral("Change password");
inline const QString shortNewPassword = QStringLiteral("Choose a password of 8+ characters.");
inline const QString passwordsDiffer = QStringLiteral("The passwords don’t match.");
inline const QString passwordChanged = QStringLiteral("Password changed.");

// Delete the account.
inline const QString deleteHeader = QStringLiteral("Delete account");
inline const QString deleteTitle = QStringLiteral("Delete your account");
inline const QString deleteIntro = QStringLiteral(
    "This permanently deletes your account and everything synced to it: cloud notes and audio backups on "
    "every "
    "device. Notes are end-to-end encrypted, so nothing can be recovered afterward. The notes on this device "
    "are "
    "erased too — export anything you want to keep first.");
inline const QString confirmPasswordLabel = QStringLiteral("Confirm your password");
inline const QString deleteAcknowledgement =
    QStringLiteral("I understand my account and all synced data will be permanently deleted.");
inline const QString deleteAccount = QStringLiteral("Delete account");
inline const QString deleteConfirmTitle = QStringLiteral("Delete your account?");
inline const QString deleteConfirmMessage = QStringLiteral(
    "Your account and everything synced to it will be permanently deleted. This cannot be undone.");
inline const QString deleteForever = QStringLiteral("Delete forever");
inline const QString wrongPasswordNothingDeleted =
    QStringLiteral("That password is incorrect. Nothing was deleted.");
inline const QString accountDeleted = QStringLiteral("Your account has been deleted.");

}  // namespace vellis::accounttexts
