#include "QtPrinting.h"
#include "core/sync/settings/SettingsBlob.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Records every setter call in order.
class RecordingSettings final : public SyncedSettingsPort {
public:
    SyncedSettings current() override { return {}; }
    void setTheme(ThemeMode mode) override { calls << "theme " + enumName(mode); }
    void setTextScale(double scale) override { calls << "textScale " + QString::number(scale); }
    void setSegmentSeconds(int seconds) override { calls << "segmentSeconds " + QString::number(seconds); }
    void setMaxRecordingSeconds(int seconds) override {
        calls << "maxRecordingSeconds " + QString::number(seconds);
    }
    void setDefaultStyle(NoteStyle style) override { calls << "defaultStyle " + noteStyleName(style); }
    void setKeepSourceAudio(bool on) override { calls << QStringLiteral("keepSourceAudio %1").arg(on); }
    void setGenerateSummaries(bool on) override { calls << QStringLiteral("generateSummaries %1").arg(on); }
    void setCloudProcessingEnabled(bool on) override {
        calls << QStringLiteral("cloudProcessingEnabled %1").arg(on);
    }
    void setCloudAsrMode(const QString& name) override { calls << "cloudAsrMode " + name; }
    void setDetectSpeakers(bool on) override { calls << QStringLiteral("detectSpeakers %1").arg(on); }
    void takeAsrModel(const QString& name) override { calls << "asrModel " + name; }
    void setPrompt(SyncedPrompt prompt, const QString& text) override {
        calls << QStringLiteral("prompt%1 [%2]").arg(int(prompt)).arg(text);
    }
    void setChangeListener(std::function<void()>) override {}

    QStringList calls;
};

QStringList applied(const char* blobText) {
    RecordingSettings settings;
    try {
        applySettingsBlob(nlohmann::ordered_json::parse(blobText), settings);
    } catch (const SettingsBlobTypeError& error) {
        settings.calls << "stopped: " + error.message();
    }
    return settings.calls;
}

TEST(SettingsBlob, IsWrittenWithItsKeysInOrderAndPromptsOnlyWhenCustom) {
    SyncedSettings settings;
    settings.theme = ThemeMode::light;
    settings.textScale = 1.0;
    settings.asrModel = "largeTurbo";
    settings.segmentSeconds = 30;
    settings.maxRecordingSeconds = 3600;
    settings.defaultStyle = NoteStyle::prose;
    settings.keepSourceAudio = true;
    settings.generateSummaries = false;
    settings.cloudProcessingEnabled = true;
    settings.cloudAsrMode = "accuracy";
    settings.detectSpeakers = true;
    settings.promptProse = QString::fromUtf8("Write it “plainly”.");
    EXPECT_EQ(
        QString::fromUtf8(settingsBlobText(settings)),
        QString::fromUtf8(R"({"v":2,"theme":"light","textScale":1.0,"asrModel":"largeTurbo",)"
                          R"("segmentSeconds":30,"maxRecordingSeconds":3600,"defaultStyle":"prose",)"
                          R"("keepSourceAudio":true,"generateSummaries":false,"cloudProcessingEnabled":true,)"
                          R"("cloudAsrMode":"accuracy","detectSpeakers":true,"promptOutline":null,)"
                          R"("promptProse":"Write it “plainly”.","promptSummary":null})"));
    settings.textScale = 1.15;
    EXPECT_TRUE(settingsBlobText(settings).contains(R"("textScale":1.15,)"));
}

TEST(SettingsBlob, IsAppliedKeyByKeyInItsOrderStoppingAtTheFirstWrongType) {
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

}  // namespace
}  // namespace vellis
