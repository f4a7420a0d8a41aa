#include "replication/SqlCrdt.h"

#include "ManualClock.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>

namespace vellis {
namespace {

using testing::ManualClock;
using testing::TestDatabase;

// One device: its database, its layer and the clock of its last push.
struct Node {
    Node(const QString& id, const Clock& clock) : crdt(db.handle(), clock) {
        db.createNoteSchema();
        crdt.init(id);
    }
    TestDatabase db;
    SqlCrdt crdt;
    std::optional<Hlc> lastPush;
};

struct Message {
    size_t to;
    std::string json;  // changesets travel as JSON, as sync sends them
};

// Three nodes edit a small shared set of rows at random and exchange changesets out of order,
// some twice and some late. Last writer wins must leave every node with the same rows.
TEST(ConvergenceTest, ThreeNodesConvergeUnderReorderedDuplicatedAndDelayedDelivery) {
    std::mt19937 random(20250304);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto pick = [&](size_t n) { return size_t(random() % n); };

    ManualClock clock(1'741'083'330'123);
    std::vector<std::unique_ptr<Node>> nodes;
    for (const char* id : {"node-a", "node-b", "node-c"}) {
        nodes.push_back(std::make_unique<Node>(QString::fromLatin1(id), clock));
    }
    std::deque<Message> inFlight;

    auto send = [&](size_t from, const CrdtChangeset& changeset) {
        const std::string json = crdtChangesetToJson(changeset).dump();
        for (size_t to = 0; to < nodes.size(); ++to) {
            if (to == from) continue;
            inFlight.push_back({to, json});
            if (chance(15)) inFlight.push_back({to, json});  // delivered twice
        }
    };
    auto push = [&](size_t from) {
        Node& node = *nodes[from];
        const Hlc watermark = node.crdt.canonicalTime();
        send(from, node.crdt.getChangeset(node.crdt.nodeId(), node.lastPush));
        node.lastPush = watermark;
    };
    auto deliverOne = [&] {
        // Any message may overtake the others; the rest wait (delayed delivery).
        const size_t index = pick(inFlight.size());
        const Message message = inFlight[index];
        inFlight.erase(inFlight.begin() + qsizetype(index));
        CrdtChangeset changeset = parseCrdtChangeset(nlohmann::ordered_json::parse(message.json));
        nodes[message.to]->crdt.merge(changeset);
    };

    const QStringList noteIds = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"};
    for (int step = 0; step < 400; ++step) {
        clock.advance(qint64(random() % 3));  // often the same millisecond: counters matter
        SqlCrdt& crdt = nodes[pick(nodes.size())]->crdt;
        const QString id = noteIds[qsizetype(pick(size_t(noteIds.size())))];
        const QString text = QStringLiteral("v%1").arg(step);
        switch (random() % 5) {
            case 0:
                crdt.execute(
                    QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE "
                                   "SET title = excluded.title, pinned = 0"),
                    {id, text});
                break;
            case 1:
                crdt.execute(QStringLiteral("UPDATE notes SET title = ?1, pinned = ?2 WHERE id = ?3"),
                             {text, qint64(step % 2), id});
                break;
            case 2:
                crdt.execute(QStringLiteral("DELETE FROM notes WHERE id = ?1"), {id});
                break;
            case 3:
                crdt.transaction([&](CrdtExecutor& tx) {
                    tx.execute(
                        QStringLiteral("INSERT INTO notes (id, title) VALUES (?1, ?2) ON CONFLICT (id) DO "
                                       "UPDATE SET title = excluded.title"),
                        {id, text});
                    tx.execute(QStringLiteral("INSERT INTO blocks (id, note_id, text) VALUES (?1, ?2, ?3) ON "
                                              "CONFLICT (id) DO UPDATE SET text = excluded.text"),
                               {QStringLiteral("b-") + id, id, text});
                });
                break;
            default:
                crdt.execute(QStringLiteral("DELETE FROM blocks WHERE note_id = ?1"), {id});
                break;
        }
        if (chance(20)) push(pick(nodes.size()));
        if (chance(10)) send(pick(nodes.size()), nodes[0]->crdt.getChangeset());  // a stale full snapshot
        while (!inFlight.empty() && chance(40)) deliverOne();
    }

    // Settle: everything still in flight arrives, then every node pushes everything it has.
    while (!inFlight.empty()) deliverOne();
    for (size_t from = 0; from < nodes.size(); ++from) send(from, nodes[from]->crdt.getChangeset());
    while (!inFlight.empty()) deliverOne();

    const QStringList leaveOut = {QStringLiteral("modified")};
    for (const char* table : {"notes", "blocks"}) {
        const QStringList expected = nodes[0]->db.dump(QString::fromLatin1(table), leaveOut);
        EXPECT_FALSE(expected.isEmpty()) << table;
        for (size_t i = 1; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i]->db.dump(QString::fromLatin1(table), leaveOut), expected)
                << table << " on node " << i;
        }
    }

    // Merging what a node already has changes no row at all, modified included.
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& node = *nodes[i];
        const QStringList before =
            node.db.dump(QStringLiteral("notes")) + node.db.dump(QStringLiteral("blocks"));
        const int changes = sqlite3_total_changes(node.db.handle());
        CrdtChangeset again =
            parseCrdtChangeset(crdtChangesetToJson(nodes[(i + 1) % nodes.size()]->crdt.getChangeset()));
        node.crdt.merge(again);
        EXPECT_EQ(node.db.dump(QStringLiteral("notes")) + node.db.dump(QStringLiteral("blocks")), before);
        EXPECT_EQ(sqlite3_total_changes(node.db.handle()), changes);
    }
}

}  // namespace
}  // namespace vellis
