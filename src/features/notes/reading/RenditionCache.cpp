#include "features/notes/reading/RenditionCache.h"

#include <algorithm>

namespace vellis {

namespace {

bool sameBlocks(const QList<NoteBlock>& a, const QList<NoteBlock>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NoteBlock& x, const NoteBlock& y) {
        return x.type == y.type && x.text == y.text && x.indent == y.indent;
    });
}

// What the note holds for a style now, if anything.
std::optional<Rendition> heldFor(const Note& note, NoteStyle style) {
    if (note.style == style) return Rendition{note.blocks, note.summary, note.title};
    if (note.altGeneration && note.altGeneration->style == style)
        return Rendition{note.altGeneration->blocks, note.altGeneration->summary, note.altGeneration->title};
    return std::nullopt;
}

}  // namespace

void dropStaleRenditions(RenditionCache& cache, const Note& note) {
    for (const auto& [style, kept] : cache) {
        const std::optional<Rendition> held = heldFor(note, style);
        if (!held || !sameBlocks(held->blocks, kept.blocks) || held->summary != kept.summary) {
            cache.clear();
            return;
        }
    }
}

StyleSwitch planStyleSwitch(RenditionCache& cache, const Note& note, NoteStyle style) {
    if (style == note.style) return {};
    cache.try_emplace(note.style, Rendition{note.blocks, note.summary, note.title});
    if (note.altGeneration)
        cache.try_emplace(
            note.altGeneration->style,
            Rendition{note.altGeneration->blocks, note.altGeneration->summary, note.altGeneration->title});
    const auto wanted = cache.find(style);
    if (wanted == cache.end()) return {StyleSwitch::Kind::regenerate, {}};
    NoteUpdate update;
    update.title = note.title;
    update.blocks = wanted->second.blocks;
    update.summary = wanted->second.summary;
    update.style = style;
    update.altGeneration = AltGeneration{note.style, note.title, note.blocks, note.summary};
    return {StyleSwitch::Kind::write, update};
}

}  // namespace vellis
