#pragma once

#include "base/framework/EnumNames.h"

#include <QVariant>

#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace vellis {

// How a preference is stored. A name is an enumeration's value, stored by its name.
enum class PreferenceKind { flag, integer, real, text, name };

// Who holds a preference's value in memory, and so what settings sync reads and sets it through.
enum class PreferenceOwner {
    // preferenceProvider(row): a setting with no controller of its own.
    preference,
    themeMode,
    textScale,
    // CaptureSettingsController and PromptSettingsController; each group loads all together or
    // not at all.
    capture,
    prompts,
    // Read and written only by its one user, through the store (launch choices, sorts, one-time
    // flags and marks); settings sync cannot reach it.
    own,
};

// How settings sync carries a preference between the devices of an account.
enum class SyncRule {
    none,
    // Applied in table order.
    inOrder,
    // Applied after every inOrder row: the speech model, which depends on this device's files.
    afterOthers,
    // Applied only from blob version 2 on, after everything else; null returns the preference to
    // its built-in value and a value of another type is skipped (the prompts).
    fromVersion2,
};

// A value the table holds at compile time: a flag, an integer, a real, or a text or name.
using PreferenceConstant = std::variant<std::monostate, bool, qint64, double, const char*>;

struct PreferenceRange {
    double minimum;
    double maximum;
};

// One preference: where the store keeps it, in what form, what it reads as when it is missing,
// who holds it and whether it travels with the account.
struct PreferenceRow {
    // The store's key, byte for byte.
    const char* key;
    PreferenceKind kind;
    PreferenceOwner owner;
    // What an absent value reads as; nothing: the holder decides (an absent id, a prompt's
    // built-in text, a sort's own direction).
    PreferenceConstant fallback = {};
    // What a store that cannot be read, or a value of the wrong shape, reads as; nothing: the
    // fallback. A one-time flag reads as set then, so nothing is asked or removed on a guess.
    PreferenceConstant unreadable = {};
    // Stored and read values are clamped into it.
    std::optional<PreferenceRange> range = {};
    // A name row's names; any other text reads as the fallback and is never stored.
    std::span<const char* const> names = {};
    // The settings blob's key; nothing: this device only.
    const char* syncKey = nullptr;
    SyncRule sync = SyncRule::none;

    QVariant fallbackValue() const;
    QVariant unreadableValue() const;
    bool knowsName(const QString& name) const;
};

// Every preference of the program, one row each. Settings sync writes and applies the synced
// rows in this order, so they stand in the settings blob's order. The keys of the sync engine's
// watermarks are the sync store's own.
namespace prefs {
namespace names {
inline constexpr const char* themeMode[] = {"system", "light", "dark"};
inline constexpr const char* noteSort[] = {"dateCreated", "dateModified", "title", "manual"};
inline constexpr const char* launchShelf[] = {"allNotebooks", "lastUsed", "specificNotebook"};
inline constexpr const char* asrModel[] = {"base", "small", "largeTurbo"};
inline constexpr const char* backend[] = {"cpu", "gpu"};
inline constexpr const char* noteStyle[] = {"outline", "prose"};
inline constexpr const char* cloudAsrMode[] = {"speed", "accuracy"};
inline constexpr const char* micPreference[] = {"phone", "bluetooth", "wired", "usb"};
inline constexpr const char* llmModel[] = {"e2b", "e4b", "minicpm"};
}  // namespace names

// The window.
inline constexpr PreferenceRow themeMode{.key = "theme_mode",
                                         .kind = PreferenceKind::name,
                                         .owner = PreferenceOwner::themeMode,
                                         .fallback = "dark",
                                         .names = names::themeMode,
                                         .syncKey = "theme",
                                         .sync = SyncRule::inOrder};
inline constexpr PreferenceRow textScale{.key = "text_scale",
                                         .kind = PreferenceKind::real,
                                         .owner = PreferenceOwner::textScale,
                                         .fallback = 1.0,
                                         .range = PreferenceRange{0.85, 1.4},
                                         .syncKey = "textScale",
                                         .sync = SyncRule::inOrder};

// The capture settings.
inline constexpr PreferenceRow captureAsrModel{.key = "capture_asr_model",
                                               .kind = PreferenceKind::name,
                                               .owner = PreferenceOwner::capture,
                                               .fallback = "base",
                                               .names = names::asrModel,
                                               .syncKey = "asrModel",
                                               .sync = SyncRule::afterOthers};
inline constexpr PreferenceRow captureGemmaBackend{.key = "capture_gemma_backend",
                                                   .kind = PreferenceKind::name,
                                                   .owner = PreferenceOwner::capture,
                                                   .fallback = "gpu",
                                                   .names = names::backend};
inline constexpr PreferenceRow captureAsrBackend{.key = "capture_asr_backend",
                                                 .kind = PreferenceKind::name,
                                                 .owner = PreferenceOwner::capture,
                                                 .fallback = "cpu",
                                                 .names = names::backend};
inline constexpr PreferenceRow captureAsrGpuDevice{
    .key = "capture_asr_gpu_device", .kind = PreferenceKind::integer, .owner = PreferenceOwner::capture};
inline constexpr PreferenceRow captureSegmentSeconds{.key = "capture_segment_seconds",
                                                     .kind = PreferenceKind::integer,
                                                     .owner = PreferenceOwner::capture,
                                                     .fallback = 20,
                                                     .range = PreferenceRange{20, 45},
                                                     .syncKey = "segmentSeconds",
                                                     .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureMaxRecordingSeconds{.key = "capture_max_recording_seconds",
                                                          .kind = PreferenceKind::integer,
                                                          .owner = PreferenceOwner::capture,
                                                          .fallback = 7200,
                                                          .range = PreferenceRange{1800, 21600},
                                                          .syncKey = "maxRecordingSeconds",
                                                          .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureDefaultStyle{.key = "capture_default_style",
                                                   .kind = PreferenceKind::name,
                                                   .owner = PreferenceOwner::capture,
                                                   .fallback = "outline",
                                                   .names = names::noteStyle,
                                                   .syncKey = "defaultStyle",
                                                   .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureStreamingPreview{.key = "capture_streaming_preview",
                                                       .kind = PreferenceKind::flag,
                                                       .owner = PreferenceOwner::capture,
                                                       .fallback = true};
inline constexpr PreferenceRow captureKeepSourceAudio{.key = "capture_keep_source_audio",
                                                      .kind = PreferenceKind::flag,
                                                      .owner = PreferenceOwner::capture,
                                                      .fallback = true,
                                                      .syncKey = "keepSourceAudio",
                                                      .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureGenerateSummaries{.key = "capture_generate_summaries",
                                                        .kind = PreferenceKind::flag,
                                                        .owner = PreferenceOwner::capture,
                                                        .fallback = true,
                                                        .syncKey = "generateSummaries",
                                                        .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureCloudProcessing{.key = "capture_cloud_processing",
                                                      .kind = PreferenceKind::flag,
                                                      .owner = PreferenceOwner::capture,
                                                      .fallback = false,
                                                      .syncKey = "cloudProcessingEnabled",
                                                      .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureCloudAsrMode{.key = "capture_cloud_asr_mode",
                                                   .kind = PreferenceKind::name,
                                                   .owner = PreferenceOwner::capture,
                                                   .fallback = "speed",
                                                   .names = names::cloudAsrMode,
                                                   .syncKey = "cloudAsrMode",
                                                   .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureDetectSpeakers{.key = "capture_detect_speakers",
                                                     .kind = PreferenceKind::flag,
                                                     .owner = PreferenceOwner::capture,
                                                     .fallback = false,
                                                     .syncKey = "detectSpeakers",
                                                     .sync = SyncRule::inOrder};
inline constexpr PreferenceRow captureKeepScreenOn{.key = "capture_keep_screen_on",
                                                   .kind = PreferenceKind::flag,
                                                   .owner = PreferenceOwner::capture,
                                                   .fallback = false};
inline constexpr PreferenceRow backupOverCellular{.key = "backup_over_cellular",
                                                  .kind = PreferenceKind::flag,
                                                  .owner = PreferenceOwner::capture,
                                                  .fallback = false};
inline constexpr PreferenceRow captureMicPreference{.key = "capture_mic_preference",
                                                    .kind = PreferenceKind::name,
                                                    .owner = PreferenceOwner::capture,
                                                    .fallback = "phone",
                                                    .names = names::micPreference};
inline constexpr PreferenceRow captureMicDeviceId{
    .key = "capture_mic_device_id", .kind = PreferenceKind::text, .owner = PreferenceOwner::capture};
inline constexpr PreferenceRow captureMicDeviceLabel{
    .key = "capture_mic_device_label", .kind = PreferenceKind::text, .owner = PreferenceOwner::capture};
inline constexpr PreferenceRow captureLlmModel{.key = "capture_llm_model",
                                               .kind = PreferenceKind::name,
                                               .owner = PreferenceOwner::capture,
                                               .names = names::llmModel};

// The shaping prompts: stored only while they differ from the built-in ones.
inline constexpr PreferenceRow promptOutline{.key = "prompt_outline",
                                             .kind = PreferenceKind::text,
                                             .owner = PreferenceOwner::prompts,
                                             .syncKey = "promptOutline",
                                             .sync = SyncRule::fromVersion2};
inline constexpr PreferenceRow promptProse{.key = "prompt_prose",
                                           .kind = PreferenceKind::text,
                                           .owner = PreferenceOwner::prompts,
                                           .syncKey = "promptProse",
                                           .sync = SyncRule::fromVersion2};
inline constexpr PreferenceRow promptSummary{.key = "prompt_summary",
                                             .kind = PreferenceKind::text,
                                             .owner = PreferenceOwner::prompts,
                                             .syncKey = "promptSummary",
                                             .sync = SyncRule::fromVersion2};

// The lists and the library.
inline constexpr PreferenceRow noteSort{.key = "notes_sort",
                                        .kind = PreferenceKind::name,
                                        .owner = PreferenceOwner::own,
                                        .fallback = "dateCreated",
                                        .names = names::noteSort};
inline constexpr PreferenceRow noteSortAscending{
    .key = "notes_sort_asc", .kind = PreferenceKind::flag, .owner = PreferenceOwner::own};
inline constexpr PreferenceRow notebookSort{.key = "notebooks_sort",
                                            .kind = PreferenceKind::name,
                                            .owner = PreferenceOwner::own,
                                            .fallback = "manual",
                                            .names = names::noteSort};
inline constexpr PreferenceRow notebookSortAscending{
    .key = "notebooks_sort_asc", .kind = PreferenceKind::flag, .owner = PreferenceOwner::own};
inline constexpr PreferenceRow launchShelf{.key = "launch_shelf",
                                           .kind = PreferenceKind::name,
                                           .owner = PreferenceOwner::own,
                                           .fallback = "allNotebooks",
                                           .names = names::launchShelf};
inline constexpr PreferenceRow launchSpecificNotebook{
    .key = "launch_specific_notebook", .kind = PreferenceKind::text, .owner = PreferenceOwner::own};
inline constexpr PreferenceRow launchLastNotebook{
    .key = "launch_last_notebook", .kind = PreferenceKind::text, .owner = PreferenceOwner::own};

// Consent, one-time offers, hints and clean-ups.
inline constexpr PreferenceRow cloudConsented{.key = "cloud_processing_consented",
                                              .kind = PreferenceKind::flag,
                                              .owner = PreferenceOwner::own,
                                              .fallback = false,
                                              .unreadable = false};
inline constexpr PreferenceRow cloudOfferShown{.key = "cloud_offer_shown",
                                               .kind = PreferenceKind::flag,
                                               .owner = PreferenceOwner::own,
                                               .fallback = false,
                                               .unreadable = true};
inline constexpr PreferenceRow captureLeaveHintSeen{.key = "capture_leave_hint_seen",
                                                    .kind = PreferenceKind::flag,
                                                    .owner = PreferenceOwner::own,
                                                    .fallback = false,
                                                    .unreadable = true};
inline constexpr PreferenceRow modelsDownloadPrompted{.key = "models_download_prompted",
                                                      .kind = PreferenceKind::flag,
                                                      .owner = PreferenceOwner::own,
                                                      .fallback = false,
                                                      .unreadable = true};
inline constexpr PreferenceRow legacyModelsCleaned{.key = "sherpa_models_cleaned",
                                                   .kind = PreferenceKind::flag,
                                                   .owner = PreferenceOwner::own,
                                                   .fallback = false,
                                                   .unreadable = true};

// Housekeeping and the account.
inline constexpr PreferenceRow updateOfferedBuild{
    .key = "update_offered_build", .kind = PreferenceKind::integer, .owner = PreferenceOwner::own};
inline constexpr PreferenceRow tombstoneVacuumAt{.key = "vellis_tombstone_vacuum_at",
                                                 .kind = PreferenceKind::integer,
                                                 .owner = PreferenceOwner::own,
                                                 .fallback = 0};
inline constexpr PreferenceRow signOutPending{.key = "vellis_signout_pending",
                                              .kind = PreferenceKind::flag,
                                              .owner = PreferenceOwner::own,
                                              .fallback = false};

inline constexpr const PreferenceRow* table[] = {
    &themeMode,
    &textScale,
    &captureAsrModel,
    &captureGemmaBackend,
    &captureAsrBackend,
    &captureAsrGpuDevice,
    &captureSegmentSeconds,
    &captureMaxRecordingSeconds,
    &captureDefaultStyle,
    &captureStreamingPreview,
    &captureKeepSourceAudio,
    &captureGenerateSummaries,
    &captureCloudProcessing,
    &captureCloudAsrMode,
    &captureDetectSpeakers,
    &captureKeepScreenOn,
    &backupOverCellular,
    &captureMicPreference,
    &captureMicDeviceId,
    &captureMicDeviceLabel,
    &captureLlmModel,
    &promptOutline,
    &promptProse,
    &promptSummary,
    &noteSort,
    &noteSortAscending,
    &notebookSort,
    &notebookSortAscending,
    &launchShelf,
    &launchSpecificNotebook,
    &launchLastNotebook,
    &cloudConsented,
    &cloudOfferShown,
    &captureLeaveHintSeen,
    &modelsDownloadPrompted,
    &legacyModelsCleaned,
    &updateOfferedBuild,
    &tombstoneVacuumAt,
    &signOutPending,
};

}  // namespace prefs

using PreferenceTable = std::span<const PreferenceRow* const>;

inline PreferenceTable preferenceTable() {
    return prefs::table;
}

// The row's value in its stored form: a flag as bool, an integer as qint64, a real as double, a
// text or name as text; a number clamped into the row's range. Nothing for a value of another
// shape and for a name the row does not know. A null value stays null.
std::optional<QVariant> preferenceValue(const PreferenceRow& row, const QVariant& value);

// A name row's fallback as its enumeration's value, at compile time: a fallback that names no
// value does not build.
template <NamedEnum E>
constexpr E fallbackEnum(const PreferenceRow& row) {
    const std::string_view fallback = std::get<const char*>(row.fallback);
    for (const auto& [value, name] : EnumNames<E>::table)
        if (fallback == name) return value;
    throw "the row's fallback names no value of the enumeration";
}

// The enumeration value of a name row's value; the row's fallback for a name the enumeration does
// not know.
template <NamedEnum E>
E enumValue(const PreferenceRow& row, const QVariant& value) {
    if (const std::optional<E> named = enumFromName<E>(value.toString())) return *named;
    return enumFromName<E>(row.fallbackValue().toString()).value_or(E{});
}

}  // namespace vellis
