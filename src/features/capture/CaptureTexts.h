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

// Starting a recording.
inline const QString recordingPlaceholderTitle = QStringLiteral("Recording…");
inline const QString recordingPlaceholderBody = QStringLiteral("Capturing audio for note transcription…");
inline const QString microphonePermissionNeeded =
    QStringLiteral("Microphone permission is needed to record.");
inline const QString couldNotStartRecording = QStringLiteral("Could not start recording.");
inline const QString noNotebookToRecordInto = QStringLiteral("There is no notebook to record into.");
inline const QString systemDefaultMicLabel = QStringLiteral("System default");
inline const QString phoneMicLabel = QStringLiteral("Phone");
inline const QString routeFallbackNotice =
    QStringLiteral("Headset disconnected. Switched to recording via phone mic.");

// The kinds of microphone the user can prefer.
inline const QString phoneMicPreferenceLabel = QStringLiteral("Phone microphone");
inline const QString bluetoothMicPreferenceLabel = QStringLiteral("Bluetooth");
inline const QString wiredMicPreferenceLabel = QStringLiteral("Wired headset");
inline const QString usbMicPreferenceLabel = QStringLiteral("USB microphone");

// The notice when the chosen microphone could not be opened, naming the preferred kind of input.
inline QString micFallbackNotice(const QString& preferenceLabel) {
    return QStringLiteral("Your ") + preferenceLabel.toLower() +
           QStringLiteral(" wasn’t available. Defaulting to the phone mic for this recording.");
}

// Stopping and finishing on the device.
inline const QString processingNoteTitle = QStringLiteral("Processing…");
inline const QString transcribingInCloudBody = QStringLiteral("Transcribing in the cloud…");
inline const QString transcribingOnDeviceBody = QStringLiteral("Transcribing on-device…");
inline const QString withoutModelsBody = QStringLiteral(
    "This recording wasn’t transcribed — the on-device AI models aren’t installed yet. Download them in "
    "Settings, then use “Generate from audio” to transcribe and organize this note.");
inline const QString shapingUnfinishedBody = QStringLiteral(
    "The transcript is saved, but shaping didn’t finish. Click “Finish note” to complete it — no need to "
    "transcribe again.");
inline const QString savedForLaterBody = QStringLiteral(
    "Saved to process later. Click “Generate from audio” to create the note when you’re ready.");
// The body of a note whose recording was cut short (Vellis closed) and recovered at the next start.
inline const QString recoveredRecordingBody = QStringLiteral(
    "This recording was cut short when Vellis closed. The audio recorded until then is saved. Click "
    "“Generate from audio” to create the note.");
inline const QString failedWithRecordingBody = QStringLiteral(
    "Processing didn’t finish, but your recording is saved. Open the ⋯ menu and click “Generate from "
    "audio” to try again.");
inline const QString noSpeechDetected = QStringLiteral("No speech was detected.");
inline const QString processingFailed = QStringLiteral("Processing failed.");
inline const QString languageModelNotLoaded = QStringLiteral("The language model is not loaded.");

// Importing audio and video files.
inline const QString downloadModelsFirst =
    QStringLiteral("Download the local AI models in the Settings menu.");
inline const QString modelsCouldNotLoad = QStringLiteral("The AI models could not be loaded.");
inline const QString couldNotImportAudio = QStringLiteral("Could not import the audio.");
inline const QString videoWithoutSound = QStringLiteral(
    "This video has no sound to transcribe. Pick one with an audio track, or import an audio file instead.");
inline const QString videoWithoutSoundTitle = QStringLiteral("No audio in this video");
inline const QString couldNotReadVideoAudio = QStringLiteral("Could not read the audio from that video.");
inline const QString importFailedTitle = QStringLiteral("Import failed");

// The cloud road.
inline const QString couldNotCaptureAudio = QStringLiteral("Couldn’t capture audio to process.");
inline const QString cloudProcessingFailed = QStringLiteral("Cloud processing failed.");
inline const QString cloudAtCapacity = QStringLiteral("Cloud processing is at capacity right now.");
inline const QString cloudBusyForAccount =
    QStringLiteral("Another note is still being processed in the cloud.");
inline const QString cloudBusyPendingBody = QStringLiteral(
    "Cloud processing was busy — only one note at a time can be processed in the cloud. Your recording is "
    "saved; click “Generate from audio” to try again.");
inline const QString cloudOffline =
    QStringLiteral("Couldn’t reach cloud processing — you appear to be offline.");
inline const QString cloudCouldNotFinish = QStringLiteral("Cloud processing couldn’t finish.");
inline const QString cloudBusyTryAgain =
    QStringLiteral("Cloud processing is busy right now. Try again in a moment.");
inline const QString cloudNoteUnchanged =
    QStringLiteral("Cloud processing couldn’t finish. The note is unchanged.");
// How the body names the gesture that opens the menu on this platform.
inline const QString clickVerb = QStringLiteral("click");

// The body of a new note left pending after its cloud transcription failed.
inline QString cloudFailedPendingBody(const QString& sentence) {
    return sentence + QStringLiteral(" Your recording is saved — open it and ") + clickVerb +
           QStringLiteral(" “Generate from audio” to try again.");
}

// Imports on the cloud road.
inline const QString noAudioToProcess = QStringLiteral("This note has no audio to process.");
inline const QString importTooLong = QStringLiteral("This recording is longer than the 6-hour cloud limit.");
inline const QString importTooLarge =
    QStringLiteral("This audio is over the 128 MB limit for cloud processing.");

// Regeneration.
inline const QString noteNotFound = QStringLiteral("That note could not be found.");
inline const QString noTranscriptToRegenerate =
    QStringLiteral("This note has no transcript to regenerate from.");
inline const QString couldNotRegenerate = QStringLiteral("Could not regenerate the note.");

// The capture view's progress bars.
inline const QString estimateUnknown = QStringLiteral("This can take a moment…");
inline const QString estimateRunOut = QStringLiteral("Almost done…");
inline QString estimateRemaining(qint64 seconds) {
    return QStringLiteral("~") + QString::number(seconds) + QStringLiteral("s remaining");
}

// The capture mini bar.
inline const QString miniBarRecording = QStringLiteral("Recording");
inline const QString miniBarPaused = QStringLiteral("Paused");
inline const QString miniBarProcessing = QStringLiteral("Creating your note…");
inline const QString stageExtracting = QStringLiteral("Extracting audio…");
inline const QString stageUploading = QStringLiteral("Uploading…");
inline QString stageUploadingPercent(qint64 percent) {
    return QStringLiteral("Uploading · ") + QString::number(percent) + QStringLiteral("%");
}
inline const QString stageDecoding = QStringLiteral("Decoding audio…");
inline const QString stageTranscribing = QStringLiteral("Transcribing…");
inline const QString stageShaping = QStringLiteral("Shaping…");
inline const QString stageSummarizing = QStringLiteral("Summarizing…");
inline const QString stageSaving = QStringLiteral("Saving…");
inline const QString stageWorking = QStringLiteral("Working…");
inline const QString miniBarPause = QStringLiteral("Pause");
inline const QString miniBarResume = QStringLiteral("Resume");
inline const QString miniBarStop = QStringLiteral("Stop");
inline const QString miniBarOpen = QStringLiteral("Open capture");

// The capture statistics flyout.
inline const QString statsTitle = QStringLiteral("CAPTURE STATS");
inline const QString statsModels = QStringLiteral("Models");
inline const QString statsTranscription = QStringLiteral("Transcription");
inline const QString statsFormatting = QStringLiteral("Formatting");
inline const QString statsAudio = QStringLiteral("Audio");
inline const QString statsLength = QStringLiteral("Length");
inline const QString statsSegments = QStringLiteral("Segments");
inline const QString statsTranscript = QStringLiteral("Transcript");
inline const QString statsTiming = QStringLiteral("Timing");
inline const QString statsPrep = QStringLiteral("Prep");
inline const QString statsUploadSize = QStringLiteral("Upload size");
inline const QString statsUploadTime = QStringLiteral("Upload time");
inline const QString statsTranscriptionTotal = QStringLiteral("Transcription (total)");
inline const QString statsPostRecordTotal = QStringLiteral("Post-record (total)");
inline const QString statsTailTranscription = QStringLiteral("Tail transcription");
inline const QString statsShaping = QStringLiteral("Shaping");
inline const QString statsSummarizing = QStringLiteral("Summarizing");
inline const QString statsOutput = QStringLiteral("Output");
inline const QString statsOutputSpeed = QStringLiteral("Output speed");
inline const QString statsTotal = QStringLiteral("Total (end-to-end)");
inline const QString statsSpeed = QStringLiteral("Speed");
inline const QString statsDevice = QStringLiteral("Device");
inline const QString statsDeviceModel = QStringLiteral("Model");
inline const QString statsOs = QStringLiteral("OS");
inline const QString statsBatteryUsed = QStringLiteral("Battery used");
inline const QString statsMaxBatteryTemp = QStringLiteral("Max battery temp");
inline const QString statsPeakMemory = QStringLiteral("Peak memory");
inline const QString statsPerChunk = QStringLiteral("Per-chunk ASR (ms)");
inline const QString statsSeparator = QStringLiteral(" · ");
inline const QString statsChars = QStringLiteral(" chars");
inline const QString statsSegmentTarget = QStringLiteral("s target");
inline const QString statsMegabytesPerSecond = QStringLiteral(" MB/s");
inline const QString statsCharsPerSecond = QStringLiteral(" chars/s");
inline const QString statsRealtime = QStringLiteral("× realtime");
inline const QString statsCopy = QStringLiteral("Copy");
inline const QString statsCopied = QStringLiteral("Copied · ");
inline const QString statsMarkdown = QStringLiteral("Markdown");
inline const QString statsJson = QStringLiteral("JSON");

// The capture view's stages.
inline const QString headerRecording = QStringLiteral("RECORDING");
inline const QString headerPaused = QStringLiteral("PAUSED");
inline const QString headerConnecting = QStringLiteral("CONNECTING TO HEADSET");
inline const QString headerPreparing = QStringLiteral("PREPARING");
inline const QString headerPreProcessing = QStringLiteral("PRE-PROCESSING");
inline const QString labelUploading = QStringLiteral("Uploading");
inline const QString labelExtracting = QStringLiteral("Extracting");
inline const QString labelDecoding = QStringLiteral("Decoding");
inline const QString labelTranscribing = QStringLiteral("Transcribing");
inline const QString labelShaping = QStringLiteral("Shaping");
inline const QString labelSummarizing = QStringLiteral("Summarizing");
inline const QString labelSaving = QStringLiteral("Saving");
inline const QString labelSaved = QStringLiteral("Saved");
inline const QString describeUploading = QStringLiteral("Uploading audio…");
inline const QString describeExtracting = QStringLiteral("Isolating audio track…");
inline const QString describeDecoding = QStringLiteral("Decoding audio format…");
inline const QString describeStructuring = QStringLiteral("Structuring your note…");
inline const QString describeSummarizing = QStringLiteral("Creating brief summary…");
inline const QString describeSaving = QStringLiteral("Saving structured note…");
inline const QString ellipsis = QStringLiteral("…");
inline const QString linePreparing = QStringLiteral("Preparing…");
inline const QString lineTranscribingRaw = QStringLiteral("Transcribing raw audio…");
inline const QString uploadTitleUnknown = QStringLiteral("Uploading audio…");
inline QString uploadTitlePercent(qint64 percent) {
    return QStringLiteral("Uploading audio · ") + QString::number(percent) + QStringLiteral("%");
}
inline const QString uploadPreparing = QStringLiteral("Preparing upload…");
inline const QString uploadOf = QStringLiteral(" of ");
inline const QString estimatePreparingAudio = QStringLiteral("Preparing audio…");
inline QString chunksCompleted(int done, int total) {
    return QStringLiteral("Completed ") + QString::number(done) + QStringLiteral(" of ") +
           QString::number(total) + QStringLiteral(" segments…");
}
inline const QString latest = QStringLiteral("Latest");
inline const QString noSpeechChip = QStringLiteral("No speech detected");
inline const QString extractionNotice =
    QStringLiteral("Separating the audio from your video. This can take several minutes for a long video.");
inline const QString cloudPreviewNotice = QStringLiteral(
    "Live transcription preview for imported audio is unavailable during cloud processing. This may take a "
    "moment.");
inline const QString discardRecordingTooltip = QStringLiteral("Discard recording");
inline const QString styleOutline = QStringLiteral("Outline");
inline const QString styleProse = QStringLiteral("Prose");
inline const QString saveForLater = QStringLiteral("Save for later");
inline const QString discardPill = QStringLiteral("Discard");
inline const QString cancelPill = QStringLiteral("Cancel");

// The capture view's dialogs, toasts and error view.
inline const QString cloudOfferDeclinedToast =
    QStringLiteral("You can turn on cloud processing anytime in Settings.");
inline const QString leaveHintToast =
    QStringLiteral("You can leave this screen at any time. You’ll be notified when your note is ready.");
inline const QString discardRecordingTitle = QStringLiteral("Discard recording?");
inline const QString discardRecordingMessage =
    QStringLiteral("This recording will be deleted without saving it.");
inline const QString discardConfirm = QStringLiteral("Discard");
inline const QString keepRecording = QStringLiteral("Keep recording");
inline const QString cancelRetranscriptionTitle = QStringLiteral("Cancel re-transcription?");
inline const QString cancelRetranscriptionMessage = QStringLiteral(
    "Re-transcribing can be safely canceled. Your original transcript and note are still saved.");
inline const QString stopConfirm = QStringLiteral("Stop");
inline const QString keepTranscribing = QStringLiteral("Keep transcribing");
inline const QString discardNoteTitle = QStringLiteral("Discard note?");
inline const QString discardNoteMessage =
    QStringLiteral("Stop processing and discard this capture? This can’t be undone.");
inline const QString cancelLabel = QStringLiteral("Cancel");
inline const QString errorTitleDefault = QStringLiteral("Cannot process audio");
inline const QString errorMessageDefault = QStringLiteral("Something went wrong.");
inline const QString goBack = QStringLiteral("Go back");
inline const QString tryAgain = QStringLiteral("Try again");

// The capture view's questions when the cloud cannot take a capture.
inline const QString busyTitle = QStringLiteral("Cloud processing is busy");
inline const QString busyGlobal =
    QStringLiteral("Cloud processing is at capacity right now. Try again in a few minutes.");
inline const QString busyForUser = QStringLiteral(
    "Vellis processes one note at a time per user in the cloud, and another note of yours is still being "
    "processed.");
inline const QString busyWithModels =
    QStringLiteral(" Your recording is saved. Would you like to process this note on this device instead?");
inline const QString busyWithoutModels = QStringLiteral(
    " Your recording is saved. Would you like to download the on-device AI models to process it here "
    "instead?");
inline const QString processOnDevice = QStringLiteral("Process on device");
inline const QString downloadModels = QStringLiteral("Download models");
inline const QString notNow = QStringLiteral("Not now");
inline const QString downloadingForRecording =
    QStringLiteral("Downloading the on-device models — your recording is saved.");
inline const QString downloadingForImport =
    QStringLiteral("Downloading the on-device models — your import is saved.");
inline const QString tooLongTitle = QStringLiteral("Recording is over 6 hours");
inline const QString tooLongWithModels = QStringLiteral(
    "Cloud processing handles up to 6 hours per note. Process this recording on this device instead, or "
    "split it into "
    "shorter files and import each.");
inline const QString tooLongWithoutModels = QStringLiteral(
    "Cloud processing handles up to 6 hours per note. Download the on-device AI models to process it here, "
    "or split it "
    "into shorter files and import each.");
inline const QString tooLargeTitle = QStringLiteral("Too large for cloud processing");
inline const QString tooLargeWithModels = QStringLiteral(
    "This video’s audio is over the 128 MB limit for cloud processing. Process it on this device instead?");
inline const QString tooLargeWithoutModels = QStringLiteral(
    "This video’s audio is over the 128 MB limit for cloud processing. Download the on-device AI models to "
    "process it "
    "here.");

}  // namespace vellis::capturetexts
