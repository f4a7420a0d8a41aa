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

}  // namespace vellis::accounttexts
