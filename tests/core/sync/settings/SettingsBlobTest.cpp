/*
 * Checks the JSON text that carries synced preferences between devices, both as written from
 * current values and as applied to a device. A recording port stands in for the real settings: it
 * supplies values by row and logs each applied value as one line of text. Comparing those lines
 * shows what was applied, in which order and where a wrong type stopped the work. The order
 * matters because values applied before the stop are kept.
 */
#include "QtPrinting.h"
#include "core/sync/settings/SettingsBlob.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Holds the values it is given to write and records every value applied, in order, in the form
// "<sync key> <value>" ("prompt<n> [<text>]" for the prompts).
class RecordingSettings final : public SyncedSettingsPort {
public:
    // Rows are looked up by address, not by key. A row without an entry gives an invalid QVariant,
    // which is how the tests express an unset prompt.
    QVariant current(const PreferenceRow& row) override { return values.value(&row); }
    void apply(const PreferenceRow& row, const QVariant& value) override {
        const QString key = QString::fromUtf8(row.syncKey);
        // Prompts are recognised by their sync rule before the kind is looked at. An empty pair of
        // brackets records a cleared prompt; a null and an empty text look the same here.
        if (row.sync == SyncRule::fromVersion2) {
            calls << QStringLiteral("prompt%1 [%2]").arg(promptIndex(row)).arg(value.toString());
        } else if (row.kind == PreferenceKind::flag) {
            calls << QStringLiteral("%1 %2").arg(key).arg(int(value.toBool()));
        } else if (row.kind == PreferenceKind::real) {
            calls << key + u' ' + QString::number(value.toDouble());
        } else {
            calls << key + u' ' + value.toString();
        }
    }

    // Counts the prompt rows that come before this one, so the first prompt in the table is 0. The
    // search runs over the standard table, and a row that is not in it gives -1.
    static int promptIndex(const PreferenceRow& row) {
        int index = 0;
        for (const PreferenceRow* other : preferenceTable()) {
            if (other == &row) return index;
            if (other->sync == SyncRule::fromVersion2) ++index;
        }
        return -1;
    }

    QHash<const PreferenceRow*, QVariant> values;
    QStringList calls;
};

// Calls made before a type error stay in the list and the error follows as the last entry, so one
// comparison covers both the partial result and the message. Text that is not valid JSON is not
// caught here and fails the test.
QStringList applied(const char* blobText, PreferenceTable table = preferenceTable()) {
    RecordingSettings settings;
    try {
        applySettingsBlob(nlohmann::ordered_json::parse(blobText), settings, table);
    } catch (const SettingsBlobTypeError& error) {
        settings.calls << "stopped: " + error.message();
    }
    return settings.calls;
}

TEST(SettingsBlob, IsWrittenWithItsKeysInOrderAndPromptsOnlyWhenCustom) {
    RecordingSettings settings;
    settings.values = {
        {&prefs::themeMode, "light"},
        {&prefs::textScale, 1.0},
        {&prefs::captureAsrModel, "largeTurbo"},
        {&prefs::captureSegmentSeconds, qint64(30)},
        {&prefs::captureMaxRecordingSeconds, qint64(3600)},
        {&prefs::captureDefaultStyle, "prose"},
        {&prefs::captureKeepSourceAudio, true},
        {&prefs::captureGenerateSummaries, false},
        {&prefs::captureCloudProcessing, true},
        {&prefs::captureCloudAsrMode, "accuracy"},
        {&prefs::captureDetectSpeakers, true},
        {&prefs::promptProse, QString::fromUtf8("Write it “plainly”.")},
        // Rows of this device only never travel.
        {&prefs::captureStreamingPreview, true},
        {&prefs::captureMicDeviceId, "usb-1"},
    };
    // The whole text is compared, which fixes the order of keys and the form of numbers: a scale
    // of 1.0 keeps its decimal point. The two prompts without a value are written as null rather
    // than left out.
    EXPECT_EQ(
        QString::fromUtf8(settingsBlobText(settings)),
        QString::fromUtf8(R"({"v":2,"theme":"light","textScale":1.0,"asrModel":"largeTurbo",)"
                          R"("segmentSeconds":30,"maxRecordingSeconds":3600,"defaultStyle":"prose",)"
                          R"("keepSourceAudio":true,"generateSummaries":false,"cloudProcessingEnabled":true,)"
                          R"("cloudAsrMode":"accuracy","detectSpeakers":true,"promptOutline":null,)"
                          R"("promptProse":"Write it “plainly”.","promptSummary":null})"));
    settings.values[&prefs::textScale] = 1.15;
    EXPECT_TRUE(settingsBlobText(settings).contains(R"("textScale":1.15,)"));
}

TEST(SettingsBlob, IsAppliedKeyByKeyInItsOrderStoppingAtTheFirstWrongType) {
    // This order differs from the text below, where asrModel is the third setting. It is applied
    // after the other ordinary settings, and the prompts follow it.
    const QStringList everything{"theme dark",
                                 "textScale 0.9",
                                 "segmentSeconds 25",
                                 "maxRecordingSeconds 7200",
                                 "defaultStyle prose",
                                 "keepSourceAudio 0",
                                 "generateSummaries 1",
                                 "cloudProcessingEnabled 1",
                                 "cloudAsrMode accuracy",
                                 "detectSpeakers 0",
                                 "asrModel small",
                                 "prompt0 [Outline!]",
                                 "prompt1 []",
                                 "prompt2 [Sum.]"};
    const char* full = R"({"v":2,"theme":"dark","textScale":0.9,"asrModel":"small","segmentSeconds":25,
        "maxRecordingSeconds":7200,"defaultStyle":"prose","keepSourceAudio":false,"generateSummaries":true,
        "cloudProcessingEnabled":true,"cloudAsrMode":"accuracy","detectSpeakers":false,
        "promptOutline":"Outline!","promptProse":null,"promptSummary":"Sum."})";
    struct Case {
        const char* name;
        const char* blob;
        QStringList calls;
    };
    // Three outcomes must be told apart. An ordinary key of the wrong type stops everything after
    // it; a name outside its known set, or a null, is passed over; and a prompt of the wrong type
    // is skipped without stopping. For prompts null is a value, since it clears a custom text, but
    // they are touched only when v is at least 2. The version is read after the speech model, so a
    // bad v still leaves asrModel applied. Numbers are fitted to their range: 10.9 becomes 10, and
    // 1e12 becomes the largest 32-bit int.
    const Case cases[] = {
        {"a whole blob, the speech model late and the prompts last", full, everything},
        {"without v the prompts stay", R"({"theme":"light","promptSummary":null})", {"theme light"}},
        {"v 1 leaves the prompts", R"({"v":1,"promptOutline":"x"})", {}},
        {"v 2.9 counts as 2", R"({"v":2.9,"promptSummary":null})", {"prompt2 []"}},
        {"a prompt of another type is skipped",
         R"({"v":2,"promptOutline":5,"promptProse":"p"})",
         {"prompt1 [p]"}},
        {"the text scale is clamped, lengths truncated",
         R"({"textScale":3,"segmentSeconds":10.9,"maxRecordingSeconds":1e12})",
         {"textScale 1.4", "segmentSeconds 10", "maxRecordingSeconds 2147483647"}},
        {"a low text scale is clamped", R"({"textScale":0.1})", {"textScale 0.85"}},
        {"unknown names are skipped, the rest applied",
         R"({"theme":"sepia","defaultStyle":"poem","keepSourceAudio":true})",
         {"keepSourceAudio 1"}},
        {"null reads as absent",
         R"({"theme":null,"textScale":null,"detectSpeakers":true})",
         {"detectSpeakers 1"}},
        {"a theme that is a number stops at once",
         R"({"theme":3,"textScale":1.2})",
         {R"(stopped: The settings value "theme" has the wrong type.)"}},
        {"a wrong type midway keeps the keys before it",
         R"({"theme":"light","segmentSeconds":"30","asrModel":"small"})",
         {"theme light", R"(stopped: The settings value "segmentSeconds" has the wrong type.)"}},
        {"a flag that is a number stops",
         R"({"keepSourceAudio":1})",
         {R"(stopped: The settings value "keepSourceAudio" has the wrong type.)"}},
        {"a version that is text stops before the prompts",
         R"({"asrModel":"base","v":"2","promptSummary":"s"})",
         {"asrModel base", R"(stopped: The settings value "v" has the wrong type.)"}},
        {"a speech model that is a number stops",
         R"({"detectSpeakers":true,"asrModel":1})",
         {"detectSpeakers 1", R"(stopped: The settings value "asrModel" has the wrong type.)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(applied(c.blob), c.calls) << c.name;
}

// A new synced preference is one row: the blob writes it in table order and applies it in its
// turn, with no other edit.
TEST(SettingsBlob, ARowAddedToTheTableTravelsBothWays) {
    // Static, because the table and the recorder's hash both hold the address of the row, which
    // must stay valid and the same throughout the test.
    static constexpr PreferenceRow sortByPitch{.key = "sort_by_pitch",
                                               .kind = PreferenceKind::flag,
                                               .owner = PreferenceOwner::preference,
                                               .fallback = false,
                                               .syncKey = "sortByPitch",
                                               .sync = SyncRule::inOrder};
    // The names this row accepts. "crimson" is not among them, so further down it is skipped while
    // the flag beside it is still applied.
    static constexpr const char* inks[] = {"blue", "black", "sepia"};
    static constexpr PreferenceRow ink{.key = "ink",
                                       .kind = PreferenceKind::name,
                                       .owner = PreferenceOwner::preference,
                                       .fallback = "blue",
                                       .names = inks,
                                       .syncKey = "ink",
                                       .sync = SyncRule::inOrder};
    // Copies the pointers, not the rows, so entries such as themeMode keep the addresses under
    // which the recorder looks up their values.
    std::vector<const PreferenceRow*> table(preferenceTable().begin(), preferenceTable().end());
    table.push_back(&sortByPitch);
    table.push_back(&ink);

    RecordingSettings settings;
    settings.values = {{&prefs::themeMode, "dark"}, {&sortByPitch, true}, {&ink, "sepia"}};
    const QByteArray text = settingsBlobText(settings, table);
    EXPECT_TRUE(text.startsWith(R"({"v":2,"theme":"dark",)")) << text.toStdString();
    // New rows are written where they stand in the table, here even after the prompts. Applying
    // does not follow the text: in the check below ink precedes sortByPitch in the JSON, yet the
    // flag comes first.
    EXPECT_TRUE(text.endsWith(R"("promptSummary":null,"sortByPitch":true,"ink":"sepia"})"))
        << text.toStdString();
    // Without the extended table the row is not written, even though the recorder holds a value
    // for it.
    EXPECT_FALSE(settingsBlobText(settings).contains("sortByPitch"));

    // Applied before the speech model, which waits for every other row; a wrong type stops there.
    EXPECT_EQ(applied(R"({"v":2,"asrModel":"small","ink":"black","sortByPitch":true})", table),
              (QStringList{"sortByPitch 1", "ink black", "asrModel small"}));
    EXPECT_EQ(applied(R"({"ink":"crimson","sortByPitch":false})", table), QStringList{"sortByPitch 0"});
    EXPECT_EQ(applied(R"({"sortByPitch":"yes"})", table),
              QStringList{R"(stopped: The settings value "sortByPitch" has the wrong type.)"});
    // A key that the table does not know is ignored, so a blob with settings this table lacks
    // still applies.
    EXPECT_EQ(applied(R"({"sortByPitch":true})"), QStringList{});
}

}  // namespace
}  // namespace vellis
