#pragma once

#include <QString>

// The settings pages' own texts, byte for byte.
namespace vellis::settingstexts {

// Hub
inline const QString settings = QStringLiteral("Settings");
inline const QString general = QStringLiteral("General");
inline const QString generalSubtitle = QStringLiteral("Appearance, startup screen, and trash.");
inline const QString accountAndSync = QStringLiteral("Account & Sync");
inline const QString signedIn = QStringLiteral("Signed in");
inline const QString signInForSync = QStringLiteral("Sign in for end-to-end-encrypted sync.");
inline const QString aiAndModels = QStringLiteral("AI & models");
inline const QString aiSubtitle = QStringLiteral("Cloud processing, on-device models, and performance.");
inline const QString capture = QStringLiteral("Capture");
inline const QString captureSubtitle = QStringLiteral("Note style, segments, prompts, and recording.");
inline const QString sendFeedback = QStringLiteral("Send feedback");
inline const QString feedbackSubtitle = QStringLiteral("Report an issue or suggest a feature.");
inline const QString about = QStringLiteral("About");
inline const QString aboutSubtitle = QStringLiteral("App version and updates.");

// Frame
inline const QString back = QStringLiteral("Back");

// General
inline const QString appearance = QStringLiteral("APPEARANCE");
inline const QString themeSystem = QStringLiteral("System");
inline const QString themeLight = QStringLiteral("Light");
inline const QString themeDark = QStringLiteral("Dark");
inline const QString textSize = QStringLiteral("Text size");
inline const QString textSizeSubtitle = QStringLiteral("Scales text throughout the app.");
inline const QString startup = QStringLiteral("STARTUP");
inline const QString allNotebooks = QStringLiteral("All notebooks");
inline const QString allNotebooksSubtitle = QStringLiteral("Open to your shelf of notebooks.");
inline const QString lastUsedNotebook = QStringLiteral("Last used notebook");
inline const QString lastUsedSubtitle = QStringLiteral("Reopen wherever you left off.");
inline const QString specificNotebook = QStringLiteral("Specific notebook");
inline const QString specificOtherShelf = QStringLiteral("Always open one notebook.");
inline const QString specificNoName = QStringLiteral("Click “Choose notebook” below.");
// "Opens “<name>”."
inline QString specificOpens(const QString& name) {
    return QStringLiteral("Opens “%1”.").arg(name);
}
inline const QString chooseNotebook = QStringLiteral("Choose notebook");
inline QString notebookNamed(const QString& name) {
    return QStringLiteral("Notebook: ") + name;
}
inline const QString chooseNotebookSubtitle =
    QStringLiteral("Click to choose which notebook opens on launch.");
inline const QString library = QStringLiteral("LIBRARY");
inline const QString trash = QStringLiteral("Trash");
inline const QString trashSubtitle = QStringLiteral("Restore or permanently remove deleted notes.");
inline const QString smallA = QStringLiteral("A");

// About
inline const QString vellis = QStringLiteral("VELLIS");
inline const QString version = QStringLiteral("Version");
inline const QString versionUnread = QStringLiteral("…");
inline const QString platform = QStringLiteral("Platform");
inline const QString faq = QStringLiteral("FAQ");
inline const QString faqSubtitle = QStringLiteral("Common questions, answered on the Vellis website.");
inline const QString updates = QStringLiteral("UPDATES");
inline const QString checkForUpdates = QStringLiteral("Check for updates");
inline const QString downloadUpdate = QStringLiteral("Download update");
inline const QString updateAvailable = QStringLiteral("Update available");
inline const QString checkingForUpdates = QStringLiteral("Checking for updates…");
inline QString versionAvailable(const QString& version) {
    return QStringLiteral("Version %1 is available. Click to download.").arg(version);
}
inline const QString upToDate = QStringLiteral("You’re on the latest version.");
inline const QString checkFailed = QStringLiteral("Couldn’t check for updates. Click to retry.");
inline const QString checksUnsupported =
    QStringLiteral("Automatic update checks aren’t available on this platform.");
inline const QString clickToCheck = QStringLiteral("Click to check for a newer version.");
inline const QString couldNotOpenLink = QStringLiteral("Couldn’t open the link.");

// Model prompts
inline const QString modelPrompts = QStringLiteral("Model prompts");
inline const QString save = QStringLiteral("Save");
inline const QString promptsIntro = QStringLiteral(
    "These instructions steer the on-device AI. The transcript is added automatically after your "
    "instruction, so you only edit the guidance. Leave blank to use the default.");
inline const QString outline = QStringLiteral("OUTLINE");
inline const QString outlineDescription =
    QStringLiteral("Structures a transcript into headings, paragraphs and lists.");
inline const QString prose = QStringLiteral("PROSE");
inline const QString proseDescription =
    QStringLiteral("Cleans a transcript into faithful, well-formed prose.");
inline const QString summary = QStringLiteral("SUMMARY");
inline const QString summaryDescription =
    QStringLiteral("Writes the title and bullet summary from the shaped note.");
inline const QString resetToDefault = QStringLiteral("Reset to default");
inline const QString promptsSaved = QStringLiteral("Prompts saved");

// Capture
inline const QString off = QStringLiteral("Off");
inline const QString on = QStringLiteral("On");
inline const QString captureSection = QStringLiteral("CAPTURE");
inline const QString defaultStyle = QStringLiteral("Default style");
inline const QString defaultStyleSubtitle =
    QStringLiteral("Outline structures notes; Prose cleans up verbatim text.");
inline const QString outlineStyle = QStringLiteral("Outline");
inline const QString proseStyle = QStringLiteral("Prose");
inline const QString generateSummaries = QStringLiteral("Generate summaries");
inline const QString generateSummariesSubtitle = QStringLiteral(
    "Add a short summary at the top of each new note. When off, you can still add one from the note's menu.");
inline const QString segmentLength = QStringLiteral("Segment length");
inline const QString segmentLengthSubtitle =
    QStringLiteral("Shorter chunks update the live transcript more often; longer improve accuracy.");
inline const QString maximumRecordingLength = QStringLiteral("Maximum recording length");
inline const QString maximumRecordingSubtitle =
    QStringLiteral("Recording stops automatically after this long — a safety net if you forget to stop it.");
inline const QString promptsRowSubtitle =
    QStringLiteral("Customize how the AI structures and summarizes your notes.");
inline const QString liveTranscript = QStringLiteral("Live transcript during cloud capture");
inline const QString liveTranscriptSubtitle = QStringLiteral(
    "Transcribe on-device as you record so you can watch the words arrive, while the server produces the "
    "final "
    "transcript. Costs some battery; the finished note is identical either way.");
inline const QString liveModelTitle = QStringLiteral("Download the transcription model?");
inline const QString liveModelMessage = QStringLiteral(
    "The live transcript runs on-device. This requires the transcription model, a one-time about 150 MB "
    "download.");
inline const QString keepSourceAudio = QStringLiteral("Keep source audio");
inline const QString keepSourceAudioSubtitle = QStringLiteral(
    "Save the original recording (compressed) so you can play it back later. Useful for verifying the "
    "transcript.");
inline const QString microphone = QStringLiteral("Microphone");
inline const QString systemDefault = QStringLiteral("System default");
inline QString microphoneSubtitle(const QString& label) {
    return label + QStringLiteral(". Choose which input device to record from.");
}

// AI and models
inline const QString aiTitle = QStringLiteral("AI & models");
inline const QString hostedAi = QStringLiteral("HOSTED AI");
inline const QString cloudProcessing = QStringLiteral("Cloud processing");
inline const QString cloudProcessingSubtitle = QStringLiteral(
    "Transcribe and structure notes on our servers. Faster and more accurate, with no model download. Your "
    "audio "
    "is sent for processing and immediately discarded; it is never stored.");
inline const QString transcriptionMode = QStringLiteral("Transcription mode");
inline const QString speed = QStringLiteral("Speed");
inline const QString accuracy = QStringLiteral("Accuracy");
inline const QString modeLockedSubtitle =
    QStringLiteral("Must use Speed mode while speaker detection is on.");
inline const QString modeSubtitle = QStringLiteral(
    "Speed is best in most cases. Favoring Accuracy will transcribe proper nouns and jargon more precisely "
    "but may "
    "be slightly slower.");
inline const QString detectSpeakers = QStringLiteral("Detect multiple speakers");
inline const QString detectSpeakersSubtitle = QStringLiteral(
    "Labels each speaker's turns in the transcript and note — best for meetings and interviews. Uses Speed "
    "transcription.");
inline const QString onDeviceTranscription = QStringLiteral("ON-DEVICE TRANSCRIPTION");
inline const QString transcription = QStringLiteral("Transcription");
inline const QString transcriptionInstalled =
    QStringLiteral("Installed · Transcribe on-device. Click to remove (~150 MB).");
inline const QString downloadTranscriptionModel = QStringLiteral("Download transcription model");
inline const QString downloadTranscriptionSubtitle = QStringLiteral("about 150 MB · on-device transcription");
inline const QString transcriptionModel = QStringLiteral("Transcription model");
inline const QString asrBase = QStringLiteral("Base");
inline const QString asrSmall = QStringLiteral("Small");
inline const QString asrLarge = QStringLiteral("Large");
inline const QString largeWarning = QStringLiteral(
    "Large is the most accurate model, but very slow on the CPU. Turn on GPU usage below for improved "
    "performance.");
inline const QString tiersSubtitle =
    QStringLiteral("Higher tiers are more accurate but can take longer and require an extra download.");
inline const QString onDeviceShaping = QStringLiteral("ON-DEVICE SHAPING");
inline const QString languageModel = QStringLiteral("Language model");
inline const QString installedSuffix = QStringLiteral(" · installed");
inline const QString notDownloadedSuffix = QStringLiteral(" · not downloaded");
inline const QString languageProcessing = QStringLiteral("Language processing");
inline const QString cpu = QStringLiteral("CPU");
inline const QString gpu = QStringLiteral("GPU");
inline const QString gpuSubtitle = QStringLiteral("GPU can be faster but uses more battery and runs warmer.");
inline QString cpuOnly(const QString& label) {
    return label + QStringLiteral(" runs on the CPU only.");
}
inline const QString gpuUnavailable = QStringLiteral("GPU processing unavailable for this model.");
inline const QString downloadBaseTitle = QStringLiteral("Download the Base model?");
inline const QString downloadBaseMessage = QStringLiteral(
    "Whisper Base is the lighter, faster model. It's a one-time about 150 MB download—your current model "
    "stays "
    "installed.");
inline const QString downloadSmallTitle = QStringLiteral("Download the Small model?");
inline const QString downloadSmallMessage = QStringLiteral(
    "Whisper Small transcribes proper nouns and jargon more accurately than Base. It's a one-time about 490 "
    "MB "
    "download—your current model stays installed.");
inline const QString downloadLargeTitle = QStringLiteral("Download the Large model?");
inline const QString downloadLargeMessage = QStringLiteral(
    "Whisper large-v3-turbo is the most accurate model. It's a one-time about 1.6 GB download—your current "
    "model "
    "stays installed. It's fast with GPU transcription; on the CPU it's much slower.");
inline const QString removeTranscriptionTitle = QStringLiteral("Remove transcription models?");
inline const QString removeTranscriptionMessage = QStringLiteral(
    "This frees ~150 MB. On-device transcription stops working until you download it again. (The language "
    "model "
    "is kept.)");
inline const QString removeTranscriptionDiscardMessage = QStringLiteral(
    "A recording or note is currently being processed. Removing the transcription model now will discard "
    "that "
    "in-progress capture, then free ~150 MB.");
inline const QString remove = QStringLiteral("Remove");
inline const QString discardAndRemove = QStringLiteral("Discard & remove");

// Language-model picker
inline const QString languageModelFlyout = QStringLiteral("LANGUAGE MODEL");
inline const QString pickerIntro = QStringLiteral(
    "Structures your transcript into a note on-device. Download the ones you want and click to switch. "
    "Remove any "
    "to free space.");
inline const QString recommended = QStringLiteral("Recommended");
inline const QString installedWord = QStringLiteral("Installed");
inline const QString separator = QStringLiteral(" · ");
inline const QString queued = QStringLiteral("Queued");
inline QString downloadModelTitle(const QString& label) {
    return QStringLiteral("Download ") + label + u'?';
}
inline QString downloadModelMessage(const QString& label, const QString& size) {
    return label + QStringLiteral(" runs fully on-device. It's a one-time ") + size +
           QStringLiteral(" download.");
}
inline const QString anotherDownloadRuns =
    QStringLiteral(" Another download is in progress, so this one starts as soon as that finishes.");
inline QString removeModelTitle(const QString& label) {
    return QStringLiteral("Remove ") + label + u'?';
}
inline QString removeModelMessage(const QString& size) {
    return QStringLiteral("This frees ") + size +
           QStringLiteral(
               ". On-device note structuring with this model stops working until you download it again.");
}
inline QString removeModelDiscardMessage(const QString& size) {
    return QStringLiteral(
               "A note is currently being transcribed and structured with this model. Removing it now will "
               "discard "
               "that in-progress note, then free ") +
           size + u'.';
}

// Account and sync
inline const QString syncSection = QStringLiteral("SYNC");
inline const QString setUpSync = QStringLiteral("Set up sync");
inline const QString setUpSyncSubtitle =
    QStringLiteral("End-to-end-encrypted multi-device sync. Create an account or sign in.");
inline const QString accountLabel = QStringLiteral("Account");
inline const QString syncNow = QStringLiteral("Sync now");
inline const QString syncing = QStringLiteral("Syncing…");
inline const QString clickToSync = QStringLiteral("Click to sync now.");
inline QString lastSynced(const QString& when) {
    return QStringLiteral("Last synced ") + when + u'.';
}
inline const QString syncingSubtitle = QStringLiteral("Syncing your notes across your devices…");
inline const QString offlineSubtitle = QStringLiteral("Offline. Your changes will sync when you reconnect.");
inline const QString syncFailedSubtitle = QStringLiteral("Something went wrong. Click to try again.");
inline const QString justNow = QStringLiteral("just now");
inline QString minutesAgo(qint64 minutes) {
    return QStringLiteral("%1m ago").arg(minutes);
}
inline QString hoursAgo(qint64 hours) {
    return QStringLiteral("%1h ago").arg(hours);
}
inline QString daysAgo(qint64 days) {
    return QStringLiteral("%1d ago").arg(days);
}
inline const QString changePassword = QStringLiteral("Change password");
inline const QString changePasswordSubtitle =
    QStringLiteral("Set a new password. Your notes stay encrypted under the same key.");
inline const QString recoveryKey = QStringLiteral("Recovery key");
inline const QString recoveryKeySubtitle =
    QStringLiteral("Generate a new recovery key. Your old key stops working.");
inline const QString signOut = QStringLiteral("Sign out");
inline const QString signOutSubtitle = QStringLiteral(
    "Signs out and clears this device. Your notes stay in your account and restore when you sign back in.");
inline const QString audioBackupSection = QStringLiteral("AUDIO BACKUP");
inline const QString recordings = QStringLiteral("Recordings");
inline const QString backupUpToDate = QStringLiteral("Up to date");
inline const QString backingUp = QStringLiteral("Backing up…");
inline const QString waitingForWifi = QStringLiteral("Waiting for Wi-Fi");
inline const QString storageFull = QStringLiteral("Storage full");
inline const QString backupPaused = QStringLiteral("Paused");
inline const QString dataDeletionSection = QStringLiteral("DATA DELETION");
inline const QString deleteAccount = QStringLiteral("Delete account");
inline const QString deleteAccountSubtitle =
    QStringLiteral("Permanently delete your account and all synced data.");
inline const QString signOutTitle = QStringLiteral("Sign out of sync?");
inline const QString signOutMessage = QStringLiteral(
    "This device stops syncing and its local notes are cleared from it. Your notes stay safe in your "
    "account—sign back in anytime to restore them.");
inline const QString notBackedUpTitle = QStringLiteral("Notes not fully backed up");
inline const QString notBackedUpMessage = QStringLiteral(
    "Some notes on this device haven’t synced to your account yet. If you sign out now, they’ll be "
    "permanently removed from this device and can’t be restored. Sign out anyway?");
inline const QString signOutAnyway = QStringLiteral("Sign out anyway");
inline const QString signedOutToast =
    QStringLiteral("Signed out successfully. Sign in anytime to restore your notes.");
inline const QString regenerateTitle = QStringLiteral("Generate a new recovery key?");
inline const QString regenerateMessage = QStringLiteral(
    "Your current recovery key will stop working. You’ll see the new key once — save it somewhere safe.");
inline const QString generate = QStringLiteral("Generate");
inline const QString networkError = QStringLiteral("Network error. Check your connection.");
inline const QString regenerateFailed = QStringLiteral("Couldn’t generate a new key. Please try again.");

// Feedback
inline const QString sendLabel = QStringLiteral("Send");
inline const QString feedbackIntro = QStringLiteral(
    "Found a bug or have an idea? We’d love to hear from you. We may follow up at your account email.");
inline const QString categorySection = QStringLiteral("CATEGORY");
inline const QString bug = QStringLiteral("Bug");
inline const QString idea = QStringLiteral("Idea");
inline const QString other = QStringLiteral("Other");
inline const QString messageSection = QStringLiteral("MESSAGE");
inline const QString messageHint = QStringLiteral("What’s on your mind?");
inline const QString attachLog = QStringLiteral("Attach diagnostic log");
inline const QString view = QStringLiteral("View");
inline const QString diagnosticLog = QStringLiteral("Diagnostic log");
inline const QString noDiagnosticEvents = QStringLiteral("No diagnostic events recorded yet.");
inline const QString closeLabel = QStringLiteral("Close");
inline const QString feedbackSent = QStringLiteral("Thanks! Your feedback was sent.");
inline const QString signInToSendFeedback = QStringLiteral("Please sign in again to send feedback.");
inline const QString feedbackFailed = QStringLiteral("Couldn’t send feedback. Please try again.");

}  // namespace vellis::settingstexts
