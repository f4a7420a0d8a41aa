#include "CaptureCloudFixture.h"

#include "core/data/model/CaptureStats.h"
#include "core/pipeline/speech/ModelService.h"
#include "features/capture/providers/ModelProviders.h"

namespace vellis::testing {
namespace {

using Json = nlohmann::ordered_json;

const QString kTranscript = QStringLiteral("we planned the week and booked the venue for the team offsite");
const QString kProseBody =
    QStringLiteral("We planned the week together and booked the venue for the offsite.");
const QString kOutlineBody = QStringLiteral("- plan the week\n- book the venue for the offsite");

QCoro::Task<> regenerateInBackground(std::shared_ptr<CaptureController> capture, QString id,
                                     RegenerationRequest request, bool* done) {
    co_await capture->regenerate(std::move(id), request);
    *done = true;
}

CaptureStats someStats() {
    CaptureStats stats;
    stats.asrModel = "small";
    stats.formatModel = "old model";
    stats.formatBackend = "CPU";
    stats.structureMs = 1;
    stats.summarizeMs = 2;
    stats.outputChars = 3;
    return stats;
}

// Stored notes shaped again, on the device with the scripted language model or through the
// scripted cloud service.
class CaptureRegenerateTest : public CaptureCloudFixture {
protected:
    void onDevice() {
        settings().setCloudProcessingEnabled(false);
        placeModels();
    }

    ScriptedLlmModel& model() { return *runtime->model(); }

    // An outline note with a summary and a transcript, finished or pending.
    QString outlineNote(bool pending = false, std::optional<QString> transcript = kTranscript,
                        std::optional<CaptureStats> stats = someStats()) {
        const QString notebook = runTask(store->repositories.notebooks->getNotebooks()).front().id;
        return runTask(store->repositories.notes->createNote(
            notebook, std::nullopt, pending ? "Processing…" : "My own title", NoteStyle::outline,
            {NoteBlock{.type = NoteBlockType::bullet, .text = "the old point"}},
            NewNoteOptions{.summary = {"the old summary"},
                           .rawTranscript = transcript,
                           .captureStats = stats,
                           .pending = pending}));
    }

    void regenerate(const QString& id, RegenerationRequest request) {
        stages.clear();
        drafts.clear();
        states.clear();
        runTask(capture->regenerate(id, request));
    }

    int versionsOf(const QString& id) {
        return int(runTask(store->repositories.versions->getNoteVersions(id)).size());
    }
};

// --- On the device ---

TEST_F(CaptureRegenerateTest,
       SwitchingAFinishedNotesStyleKeepsItsTitleStoresAVersionAndKeepsTheOldRendition) {
    onDevice();
    const QString id = outlineNote();
    const Note before = *note(id);
    model().queueText(kProseBody);
    model().queueText("Title: Offsite week\n- the venue is booked");

    regenerate(id, {.recordHistory = true, .style = NoteStyle::prose});
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    EXPECT_EQ(capture->state().savedNoteId, id);
    EXPECT_EQ(stages, (QList<CaptureStage>{CaptureStage::structuring, CaptureStage::summarizing,
                                           CaptureStage::saving, CaptureStage::done}));
    const Note after = *note(id);
    EXPECT_EQ(after.title, "My own title");
    EXPECT_EQ(after.style, NoteStyle::prose);
    EXPECT_EQ(textsOf(after.blocks), QStringList{kProseBody});
    EXPECT_EQ(after.summary, QStringList{"the venue is booked"});
    ASSERT_TRUE(after.altGeneration);
    EXPECT_EQ(after.altGeneration->style, NoteStyle::outline);
    EXPECT_EQ(after.altGeneration->title, "My own title");
    EXPECT_EQ(textsOf(after.altGeneration->blocks), QStringList{"the old point"});
    EXPECT_EQ(after.altGeneration->summary, QStringList{"the old summary"});
    EXPECT_EQ(after.rawTranscript, kTranscript);
    EXPECT_EQ(versionsOf(id), 1);
    // Prose is shaped from the transcript.
    ASSERT_FALSE(model().messages().isEmpty());
    EXPECT_TRUE(model().messages().front().contains(kTranscript));
    // The statistics it had are brought up to date; none are made.
    ASSERT_TRUE(after.captureStats);
    EXPECT_EQ(after.captureStats->asrModel, "small");
    EXPECT_EQ(after.captureStats->formatModel, container->read(modelServiceProvider)->llmLabel());
    EXPECT_EQ(after.captureStats->outputChars,
              kProseBody.size() + QString("Offsite week").size() + QString("the venue is booked").size());
    EXPECT_FALSE(after.pending);
    EXPECT_EQ(before.id, after.id);
}

TEST_F(CaptureRegenerateTest,
       RegeneratingInTheSameStyleShapesFromTheProseRenditionAndLeavesTheStoredOneAlone) {
    onDevice();
    const QString id = outlineNote(false, kTranscript, std::nullopt);
    const AltGeneration prose{
        NoteStyle::prose, "Prose title", {NoteBlock{.text = kProseBody}}, {"a prose summary"}};
    runTask(store->repositories.notes->updateNote(id, NoteUpdate{.altGeneration = prose}));
    settings().setGenerateSummaries(false);
    model().queueText(kOutlineBody);

    regenerate(id, {.recordHistory = false, .style = NoteStyle::outline});
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    const Note after = *note(id);
    EXPECT_EQ(after.title, "My own title");
    EXPECT_EQ(textsOf(after.blocks), (QStringList{"plan the week", "book the venue for the offsite"}));
    EXPECT_TRUE(after.summary.isEmpty());
    EXPECT_EQ(after.altGeneration, prose);
    EXPECT_EQ(after.captureStats, std::nullopt);
    EXPECT_EQ(versionsOf(id), 0);
    ASSERT_EQ(model().messages().size(), 1);
    EXPECT_TRUE(model().messages().front().contains(kProseBody));
}

TEST_F(CaptureRegenerateTest, APendingNoteIsFinishedWithAComposedTitleAndNoVersion) {
    onDevice();
    settings().setGenerateSummaries(false);
    const QString id = outlineNote(true);
    model().queueText(kOutlineBody);
    model().queueText("Title: Offsite week\n- the venue is booked");

    regenerate(id, {.recordHistory = true, .style = NoteStyle::outline});
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    const Note after = *note(id);
    EXPECT_FALSE(after.pending);
    EXPECT_EQ(after.title, "Offsite week");
    // Written for the title, stored only with summaries on.
    EXPECT_TRUE(after.summary.isEmpty());
    EXPECT_EQ(model().messages().size(), 2);
    EXPECT_EQ(after.altGeneration, std::nullopt);
    EXPECT_EQ(versionsOf(id), 0);
}

TEST_F(CaptureRegenerateTest, OnlyTheSummaryIsWrittenFromTheNotesTextEvenWithoutATranscript) {
    onDevice();
    const QString id = outlineNote(false, std::nullopt, std::nullopt);
    model().queueText("Title: Ignored\n- a fresh summary point that is long enough");

    regenerate(id, {.recordHistory = true, .style = NoteStyle::outline, .summaryOnly = true});
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    EXPECT_EQ(stages, (QList<CaptureStage>{CaptureStage::structuring, CaptureStage::summarizing,
                                           CaptureStage::saving, CaptureStage::done}));
    const Note after = *note(id);
    EXPECT_EQ(after.summary, QStringList{"a fresh summary point that is long enough"});
    EXPECT_EQ(after.title, "My own title");
    EXPECT_EQ(textsOf(after.blocks), QStringList{"the old point"});
    EXPECT_EQ(after.captureStats, std::nullopt);
    EXPECT_EQ(versionsOf(id), 1);
    ASSERT_EQ(model().messages().size(), 1);
    EXPECT_TRUE(model().messages().front().contains("the old point"));
}

TEST_F(CaptureRegenerateTest, WhatCannotBeRegeneratedEndsWithItsTextAndLeavesTheNoteAsItWas) {
    onDevice();
    const struct {
        const char* name;
        std::optional<QString> transcript;
        bool missing;
        QString error;
    } cases[] = {
        {"a missing note", kTranscript, true, "That note could not be found."},
        {"no transcript", std::nullopt, false, "This note has no transcript to regenerate from."},
        {"a transcript of blanks", QStringLiteral(" \n\t "), false,
         "This note has no transcript to regenerate from."},
    };
    for (const auto& c : cases) {
        const QString id = c.missing ? QStringLiteral("no-such-note") : outlineNote(false, c.transcript);
        const std::optional<Note> before = note(id);
        regenerate(id, {.recordHistory = true, .style = NoteStyle::prose});
        EXPECT_EQ(capture->state().stage, CaptureStage::error) << c.name;
        EXPECT_EQ(capture->state().error, c.error) << c.name;
        EXPECT_EQ(note(id), before) << c.name;
        if (!c.missing) EXPECT_EQ(versionsOf(id), 0) << c.name;
    }
    EXPECT_TRUE(model().messages().isEmpty());
}

TEST_F(CaptureRegenerateTest, WithoutTheModelsOnTheDeviceTheNoteStaysAsItWas) {
    settings().setCloudProcessingEnabled(false);
    const QString id = outlineNote();
    const std::optional<Note> before = note(id);
    regenerate(id, {.style = NoteStyle::prose});
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "The AI models could not be loaded.");
    EXPECT_EQ(note(id), before);
}

// --- In the cloud ---

TEST_F(CaptureRegenerateTest, TheCloudShapesAFinishedNoteInAnotherStyleWithTheServicesFigures) {
    cloud->structureScripts.push_back(
        structuring({"We planned the week ", "together and booked the venue."}, "Title: Offsite\n- the venue",
                    Json{{"formatModel", "cloud-llm"}, {"structureMs", 700}, {"outputChars", 64.4}}));
    const QString id = outlineNote();

    regenerate(id, {.recordHistory = true, .style = NoteStyle::prose});
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    EXPECT_TRUE(capture->viaCloud());
    EXPECT_EQ(drafts.front(), "We planned the week ");
    EXPECT_EQ(drafts.back(), "We planned the week together and booked the venue.");
    const Note after = *note(id);
    EXPECT_EQ(after.title, "My own title");
    EXPECT_EQ(after.style, NoteStyle::prose);
    EXPECT_EQ(textsOf(after.blocks), QStringList{"We planned the week together and booked the venue."});
    EXPECT_EQ(after.summary, QStringList{"the venue"});
    ASSERT_TRUE(after.altGeneration);
    EXPECT_EQ(after.altGeneration->style, NoteStyle::outline);
    EXPECT_EQ(versionsOf(id), 1);
    ASSERT_TRUE(after.captureStats);
    EXPECT_EQ(after.captureStats->formatBackend, "Cloud");
    EXPECT_EQ(after.captureStats->formatModel, "cloud-llm");
    EXPECT_EQ(after.captureStats->structureMs, 700);
    EXPECT_EQ(after.captureStats->outputChars, 64);
    EXPECT_EQ(after.captureStats->summarizeMs, 2);  // not in the map: kept

    ASSERT_EQ(cloud->structureCalls.size(), 1);
    const CloudStructureArgs& sent = cloud->structureCalls.front();
    EXPECT_EQ(sent.text, kTranscript);
    EXPECT_EQ(sent.style, "prose");
    EXPECT_FALSE(sent.summaryOnly);
}

TEST_F(CaptureRegenerateTest, TheCloudFinishesAPendingNoteWithAComposedTitle) {
    const struct {
        QStringList pieces;
        QString summary;
        QString title;
    } cases[] = {
        {{"# Offsite plan\n\n", "- book the venue"}, "", "Offsite plan"},
        {{"- book the venue"}, "Title: From the summary\n- venue", "From the summary"},
        {{"- book the venue"}, "", "book the venue"},
        {{}, "", "Untitled"},  // the Markdown reader's name for an empty body
    };
    for (const auto& c : cases) {
        cloud->structureScripts.push_back(structuring(c.pieces, c.summary));
        const QString id = outlineNote(true, kTranscript, std::nullopt);
        regenerate(id, {.recordHistory = true, .style = NoteStyle::outline});
        ASSERT_EQ(capture->state().stage, CaptureStage::done) << c.title.toStdString();
        const Note after = *note(id);
        EXPECT_EQ(after.title.toStdString(), c.title.toStdString());
        EXPECT_FALSE(after.pending);
        EXPECT_EQ(after.captureStats, std::nullopt);
        EXPECT_EQ(versionsOf(id), 0);
    }
}

TEST_F(CaptureRegenerateTest, TheCloudWritesOnlyTheSummaryFromTheNotesText) {
    cloud->structureScripts.push_back(
        {CloudStep::token("ignored"),
         CloudStep::done(CloudProcessingResult{.stats = Json{{"summarizeMs", 321}, {"structureMs", 999}},
                                               .summary = "Title: Whatever\n- a cloud summary point"})});
    const QString id = outlineNote(false, std::nullopt);
    regenerate(id, {.recordHistory = true, .style = NoteStyle::outline, .summaryOnly = true});
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    EXPECT_TRUE(drafts.isEmpty());
    const Note after = *note(id);
    EXPECT_EQ(after.summary, QStringList{"a cloud summary point"});
    EXPECT_EQ(textsOf(after.blocks), QStringList{"the old point"});
    ASSERT_TRUE(after.captureStats);
    EXPECT_EQ(after.captureStats->summarizeMs, 321);
    EXPECT_EQ(after.captureStats->structureMs, 1);
    EXPECT_EQ(versionsOf(id), 1);
    const CloudStructureArgs& sent = cloud->structureCalls.front();
    EXPECT_TRUE(sent.summaryOnly);
    EXPECT_EQ(sent.text, after.markdown());
}

TEST_F(CaptureRegenerateTest, ACloudRefusalEndsWithItsTextAndTheNoteUnchanged) {
    const struct {
        CloudStep step;
        QString error;
    } cases[] = {
        {CloudStep::refuse(429, "zov_busy"), "Cloud processing is busy right now. Try again in a moment."},
        {CloudStep::refuse(0, "network error: gone"),
         "Couldn’t reach cloud processing — you appear to be offline."},
        {CloudStep::refuse(500, "processing failed"), "Cloud processing couldn’t finish."},
        {CloudStep::fail("socket torn"), "Could not regenerate the note.\nsocket torn"},
    };
    const QString id = outlineNote();
    const std::optional<Note> before = note(id);
    for (const auto& c : cases) {
        cloud->structureScripts.push_back({CloudStep::token("half a"), c.step});
        regenerate(id, {.recordHistory = true, .style = NoteStyle::prose});
        EXPECT_EQ(capture->state().stage, CaptureStage::error) << c.error.toStdString();
        EXPECT_EQ(capture->state().error, c.error);
        EXPECT_EQ(note(id), before) << c.error.toStdString();
    }
    EXPECT_EQ(versionsOf(id), 0);
}

TEST_F(CaptureRegenerateTest, ADiscardDuringACloudRegenerationClosesTheRequestAndKeepsTheNote) {
    cloud->structureScripts.push_back({CloudStep::token("half a"), CloudStep::hold(), CloudStep::done()});
    const QString id = outlineNote();
    const std::optional<Note> before = note(id);
    bool done = false;
    auto regenerating =
        regenerateInBackground(capture, id, {.recordHistory = true, .style = NoteStyle::prose}, &done);
    ASSERT_TRUE(waitUntil([this] { return cloud->holding == 1; }));
    runTask(capture->discard());
    ASSERT_TRUE(waitUntil([&] { return done && cloud->runsEnded == 1; }));
    EXPECT_EQ(cloud->cancelledRuns, 1);
    EXPECT_EQ(capture->state(), CaptureState{});
    EXPECT_EQ(note(id), before);
    EXPECT_EQ(versionsOf(id), 0);
}

}  // namespace
}  // namespace vellis::testing
