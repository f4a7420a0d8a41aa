#pragma once

#include "replication/CrdtChangeset.h"
#include "replication/Hlc.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace vellis {

// Pure helpers of the sync engine over parsed changesets.
namespace changeset_batches {

inline constexpr int kMaxBatchRecords = 600;

// One changeset holding copies of every row, in the given order; tables in order of first
// appearance. Copies, because a merge rewrites the rows it is given.
CrdtChangeset combine(const std::vector<CrdtChangeset>& changesets, std::size_t from, std::size_t to);
// Parts of at most kMaxBatchRecords rows; a part may span tables. No rows, no parts.
std::vector<CrdtChangeset> split(const CrdtChangeset& changeset);
// The end (exclusive) of the batch starting at `from`: changesets are added while the running
// record count stays within kMaxBatchRecords, and the first is always taken.
std::size_t batchEnd(const std::vector<CrdtChangeset>& changesets, std::size_t from);

// The "id" of every "notes" row and the "note_id" of every "note_blocks" row, where text.
void collectTouchedNoteIds(const CrdtChangeset& changeset, QSet<QString>& into);
// The newest "hlc" among rows this node wrote, joined with `through`.
std::optional<Hlc> newestOwnClock(const CrdtChangeset& changeset, const QString& nodeId,
                                  std::optional<Hlc> through);
// The greatest "modified" clock of any row; texts that are no clock are passed over.
std::optional<Hlc> maxModified(const CrdtChangeset& changeset);
// Keeps only rows whose "hlc" is later than `through`; tables left empty are dropped.
CrdtChangeset dropRowsThrough(const CrdtChangeset& changeset, const Hlc& through);
// Rows of nodes other than nodeId whose "modified" clock is not later than `through`.
CrdtChangeset othersRowsThrough(const CrdtChangeset& changeset, const QString& nodeId, const Hlc& through);

}  // namespace changeset_batches
}  // namespace vellis
