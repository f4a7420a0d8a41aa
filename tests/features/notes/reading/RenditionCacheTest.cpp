#include "features/notes/reading/RenditionCache.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

QList<NoteBlock> body(const QString& text, const QString& id = QString()) {
    return {NoteBlock{id, NoteBlockType::paragraph, text, 0}};
}

Note outlineNote() {
    Note note;
    note.id = "n";
    note.title = "Shown title";
    note.style = NoteStyle::outline;
    note.blocks = body("outline", "b1");
    note.summary = {"outline point"};
    note.altGeneration = AltGeneration{NoteStyle::prose, "Prose title", body("prose"), {"prose point"}};
    return note;
}

// The note as the store gives it back after a write: new block ids.
Note written(Note note, const NoteUpdate& update) {
    note.title = *update.title;
    note.style = *update.style;
    note.blocks = *update.blocks;
    for (NoteBlock& block : note.blocks) block.id = "new-" + block.text;
    note.summary = *update.summary;
    note.altGeneration = update.altGeneration;
    return note;
}

TEST(RenditionCache, SwitchingThereAndBackWritesTwiceAndKeepsTheShownTitle) {
    RenditionCache cache;
    Note note = outlineNote();
    dropStaleRenditions(cache, note);
    const StyleSwitch toProse = planStyleSwitch(cache, note, NoteStyle::prose);
    ASSERT_EQ(toProse.kind, StyleSwitch::Kind::write);
    EXPECT_EQ(toProse.update.title, "Shown title");
    EXPECT_EQ(toProse.update.blocks->front().text, "prose");
    EXPECT_EQ(toProse.update.summary, QStringList{"prose point"});
    EXPECT_EQ(toProse.update.altGeneration->style, NoteStyle::outline);
    EXPECT_EQ(toProse.update.altGeneration->blocks.front().text, "outline");
    note = written(note, toProse.update);

    dropStaleRenditions(cache, note);
    EXPECT_EQ(cache.size(), 2u);
    const StyleSwitch back = planStyleSwitch(cache, note, NoteStyle::outline);
    ASSERT_EQ(back.kind, StyleSwitch::Kind::write);
    EXPECT_EQ(back.update.blocks->front().text, "outline");
    EXPECT_EQ(back.update.title, "Shown title");
}

TEST(RenditionCache, AStyleTheNoteNeverHadIsRegenerated) {
    RenditionCache cache;
    Note note = outlineNote();
    note.altGeneration.reset();
    EXPECT_EQ(planStyleSwitch(cache, note, NoteStyle::prose).kind, StyleSwitch::Kind::regenerate);
    EXPECT_EQ(planStyleSwitch(cache, note, NoteStyle::outline).kind, StyleSwitch::Kind::nothing);
}

TEST(RenditionCache, AnEditMadeSinceIsNeverOverwrittenByAnOlderForm) {
    RenditionCache cache;
    Note note = outlineNote();
    // To prose and back.
    for (NoteStyle style : {NoteStyle::prose, NoteStyle::outline}) {
        dropStaleRenditions(cache, note);
        note = written(note, planStyleSwitch(cache, note, style).update);
    }
    // An edit of the outline.
    note.blocks = body("edited outline", "e1");
    // To prose and back again.
    for (NoteStyle style : {NoteStyle::prose, NoteStyle::outline}) {
        dropStaleRenditions(cache, note);
        const StyleSwitch step = planStyleSwitch(cache, note, style);
        ASSERT_EQ(step.kind, StyleSwitch::Kind::write);
        note = written(note, step.update);
    }
    EXPECT_EQ(note.blocks.front().text, "edited outline");
    EXPECT_EQ(note.altGeneration->blocks.front().text, "prose");
}

TEST(RenditionCache, AKeptFormWhoseStyleTheNoteNoLongerHoldsIsForgotten) {
    RenditionCache cache;
    Note note = outlineNote();
    planStyleSwitch(cache, note, NoteStyle::prose);
    note.altGeneration.reset();
    dropStaleRenditions(cache, note);
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(planStyleSwitch(cache, note, NoteStyle::prose).kind, StyleSwitch::Kind::regenerate);
}

}  // namespace
}  // namespace vellis
