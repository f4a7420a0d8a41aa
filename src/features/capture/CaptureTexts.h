#pragma once

#include <QString>

namespace vellis::capturetexts {

inline const QString cloudConsentTitle = QStringLiteral("Enable cloud processing?");
inline const QString cloudConsentMessage = QStringLiteral(
    "Cloud processing uploads the audio you capture to our server to transcribe and structure your "
    "note, then discards it. Your audio and transcripts are never stored, and never used for "
    "anything beyond generating your note. Your synced notes stay end-to-end encrypted.");
inline const QString cloudConsentConfirm = QStringLiteral("Enable");

inline const QString cloudOfferTitle = QStringLiteral("Turn on cloud processing?");
inline const QString cloudOfferMessage = QStringLiteral(
    "Vellis can transcribe and structure notes in the cloud — faster and more accurate, with no "
    "model download. The audio you capture is uploaded for processing and discarded immediately; "
    "it is never stored, and your synced notes stay end-to-end encrypted. You can turn this off "
    "anytime in Settings.");
inline const QString cloudOfferConfirm = QStringLiteral("Turn on");

// Sent with the background-processing request to the host, which may show them.
inline const QString processingTitle = QStringLiteral("Creating your note…");
inline const QString processingBody = QStringLiteral("Transcribing and organizing on-device.");

// The notifications that end a capture processed while the user was away.
inline const QString readyNotificationTitle = QStringLiteral("Note ready");
inline const QString readyNotificationFallbackBody = QStringLiteral("Your note is ready.");
inline const QString failedNotificationTitle = QStringLiteral("Processing didn’t finish");
inline const QString failedNotificationBody = QStringLiteral("Your note couldn’t be processed.");

// Microphone start failures the capture recognises.
inline const QString noMicrophoneTitle = QStringLiteral("No microphone found");
inline const QString noMicrophoneMessage =
    QStringLiteral("Vellis couldn’t find a microphone to record from. Connect one and try again.");
inline const QString microphoneUnavailableTitle = QStringLiteral("Microphone unavailable");
inline const QString microphoneUnavailableMessage = QStringLiteral(
    "Vellis couldn’t open your microphone. Another app may be using it — close it, then try again.");

}  // namespace vellis::capturetexts
