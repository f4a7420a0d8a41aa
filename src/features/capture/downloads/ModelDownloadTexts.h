#pragma once

#include <QString>

namespace vellis::downloadtext {

// Labels of a queued job.
inline constexpr const char* queuedAll = "AI models";
inline constexpr const char* queuedTranscript = "Transcription models";
inline constexpr const char* queuedLanguage = "Language model";

// The banner.
inline const QString canceled = QStringLiteral("Download canceled.");
inline const QString failed = QStringLiteral("Model download failed.");
// Why it failed, shown under that line.
inline const QString causeHostUnreachable = QStringLiteral("The model host could not be reached.");
inline const QString causeHostError = QStringLiteral("The model host answered with an error (HTTP %1).");
inline const QString causeManifestUnavailable =
    QStringLiteral("The model host’s signed list of models could not be fetched.");
inline const QString causeManifestRefused =
    QStringLiteral("The model host’s signed list of models was refused.");
inline const QString causeNotInManifest =
    QStringLiteral("The model host’s signed list does not include this model.");
inline const QString causeChecksumMismatch =
    QStringLiteral("The downloaded file did not match its checksum and was deleted.");
inline const QString causeStalled = QStringLiteral("The download stalled: nothing arrived for %1 seconds.");
inline const QString causeTooLarge =
    QStringLiteral("The file was larger than this model can be and was deleted.");
inline const QString causeIncomplete = QStringLiteral("The download ended before the whole file arrived.");
inline const QString causeDiskFull = QStringLiteral("The disk is full.");
inline const QString causeFileError = QStringLiteral("The model file could not be saved.");
inline const QString retry = QStringLiteral("Retry");
inline const QString downloadingPrefix = QStringLiteral("Downloading ");
inline const QString everyModel = QStringLiteral("AI models");
inline const QString ellipsis = QStringLiteral("…");
inline const QString thenPrefix = QStringLiteral("Then: ");
// A present model file the program refuses to load; %1 (and %2) are file names.
inline const QString unusableFile = QStringLiteral("Model file %1 can’t be used.");
inline const QString unusableFiles = QStringLiteral("Model files %1 and %2 can’t be used.");
inline const QString downloadAgain = QStringLiteral("Download again");

// The desktop notifications that follow a download. The running one reads "<file>  ·  <percent>".
inline const QString runningNotificationTitle = QStringLiteral("Downloading AI models");
inline const QString runningNotificationSeparator = QStringLiteral("  ·  ");
inline const QString interruptedNotificationTitle = QStringLiteral("Download interrupted");
inline const QString interruptedNotificationBody = QStringLiteral("Reopen Vellis to resume.");
inline const QString readyNotificationTitle = QStringLiteral("Models ready");
inline const QString readyNotificationBody = QStringLiteral("Vellis can now transcribe on-device.");

// The first-run prompt and the generic download prompt.
inline const QString setupTitle = QStringLiteral("Set up on-device AI");
inline const QString setupBodyBefore = QStringLiteral(
    "Vellis can transcribe and organize your voice notes entirely on your device — nothing is uploaded by "
    "default. This needs a one-time download of ");
inline const QString setupBodyAfter = QStringLiteral(" to fetch the necessary models. Wi-Fi recommended.");
inline const QString notNow = QStringLiteral("Not now");
inline const QString download = QStringLiteral("Download");
inline const QString laterToast = QStringLiteral("You can download the models anytime from Settings.");

// Stopping a language-model download.
inline const QString stopTitle = QStringLiteral("Stop the download?");
inline const QString stopMessage = QStringLiteral(
    "Cancel downloading the language model? Your previously selected model stays in use. You can start this "
    "download again anytime.");
inline const QString stopConfirm = QStringLiteral("Stop download");
inline const QString stopCancel = QStringLiteral("Cancel");

}  // namespace vellis::downloadtext
