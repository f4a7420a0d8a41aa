/*
 * Tests the find-and-replace dialog on its own and then the run that applies its answer to a
 * stored note. The first fixture awaits the dialog in a detached coroutine with a fake counter, so
 * the count line, button and answer can be checked without a note. The second starts the real run
 * on a note, fills in the fields, clicks confirm and reads the results back through the
 * repositories. Some of its tests change or trash the note between typing and submitting, to check
 * that the run works on the note as it is at that moment.
 */
#include "features/notes/findreplace/FindReplaceDialog.h"
#include "features/notes/findreplace/FindReplaceRun.h"
#include "features/notes/findreplace/FindReplaceTexts.h"
#include "ui/widgets/PlainTextBlock.h"

#include "../MenusFixture.h"

#include <QTest>

namespace vellis {
namespace {

using testing::runTask;

class FindReplaceDialogTest : public testing::MenusFixture {
public:
    // Opens the dialog over a counter that counts "a" in a fixed text and records each call.
    void open() {
        // The test pointer is passed as a parameter, not captured: a coroutine keeps its
        // parameters in its frame, while the lambda object itself is gone once this statement
        // ends.
        runDetached([](FindReplaceDialogTest* test) -> QCoro::Task<> {
            test->answer = co_await showFindReplaceDialog(&test->window, [test](const QString& find) {
                test->counted << find;
                return find.isEmpty() ? 0 : int(QString("a a a b").count(find));
            });
            // Set after the answer, so a test that has waited for this flag can tell a dismissed
            // dialog (no answer) from one that is still open.
            test->closed = true;
        }(this));
        ASSERT_TRUE(waitUntil([&] { return field("find-field") != nullptr; }));
    }
    NameField* field(const char* name) {
        // Gives null while no overlay is up, which lets open() poll it. The two helpers below
        // dereference the overlay directly and need an open dialog.
        return topOverlay() ? topOverlay()->findChild<NameField*>(name) : nullptr;
    }
    QString countLine() { return topOverlay()->findChild<PlainTextBlock*>("match-count")->text(); }
    DialogButton* button() { return topOverlay()->findChild<DialogButton*>("dialog-confirm"); }

    std::optional<FindReplaceAnswer> answer;
    bool closed = false;
    QStringList counted;
};

TEST_F(FindReplaceDialogTest, TheCountLineAndTheButtonFollowTheFindText) {
    open();
    EXPECT_EQ(countLine(), "");
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(button()->text(), "Replace");
    const struct {
        const char* find;
        const char* line;
        const char* label;
        bool enabled;
    } cases[] = {
        {"b", "1 match", "Replace 1", true},
        {"a", "3 matches", "Replace 3", true},
        {"<i>z</i>", "No matches", "Replace", false},
        {"", "", "Replace", false},
    };
    // The cases share one dialog, so each also checks the change from the previous state. The last
    // one returns to an empty field, which must clear the line instead of leaving "No matches".
    for (const auto& c : cases) {
        field("find-field")->setText(c.find);
        EXPECT_EQ(countLine(), c.line) << c.find;
        EXPECT_EQ(button()->text(), c.label) << c.find;
        EXPECT_EQ(button()->isEnabled(), c.enabled) << c.find;
    }
    // Typing in the replace field does not count again.
    const qsizetype calls = counted.size();
    field("replace-field")->setText("x");
    EXPECT_EQ(counted.size(), calls);
    dismissTop();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_FALSE(answer);
}

TEST_F(FindReplaceDialogTest, ReturnSubmitsOnlyFromTheReplaceFieldAndOnlyWithMatches) {
    open();
    field("find-field")->setText("z");
    QTest::keyClick(field("replace-field"), Qt::Key_Return);
    testing::processEvents();
    EXPECT_FALSE(closed);
    // A single blank occurs three times in "a a a b", so there are matches here and only the
    // choice of field holds the submit back.
    field("find-field")->setText(" ");
    QTest::keyClick(field("find-field"), Qt::Key_Return);
    testing::processEvents();
    EXPECT_FALSE(closed);
    // Blanks are kept as typed; an empty replacement is allowed.
    QTest::keyClick(field("replace-field"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->find, " ");
    EXPECT_EQ(answer->replace, "");
}

class FindReplaceRunTest : public testing::MenusFixture {
public:
    // Returns with the dialog open and the run suspended on it, so a test can alter the note
    // before submit(). The pane belongs to the window, which deletes it.
    void start(const QString& noteId) {
        pane = new QWidget(&window);
        runDetached(findAndReplaceInNote(pane, container, noteId));
        ASSERT_TRUE(
            waitUntil([&] { return topOverlay() && topOverlay()->findChild<NameField*>("find-field"); }));
    }
    void type(const QString& find, const QString& replace) {
        topOverlay()->findChild<NameField*>("find-field")->setText(find);
        topOverlay()->findChild<NameField*>("replace-field")->setText(replace);
    }
    void submit() {
        topOverlay()->findChild<DialogButton*>("dialog-confirm")->click();
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
    }
    QWidget* pane = nullptr;
};

TEST_F(FindReplaceRunTest, EveryMatchIsReplacedAfterOneVersion) {
    NewNoteOptions options;
    options.summary = {"cat point"};
    options.rawTranscript = "the cat said";
    const QString id =
        createNote("cat title", {{"", NoteBlockType::paragraph, "a [cat]", 0}}, NoteStyle::outline, options);
    start(id);
    type("cat", "dog");
    submit();
    // The word occurs once each in the title, the summary, the transcript and the block, which
    // makes the 4 in the toast. All four changes share a single version that holds the old title.
    const Note after = note(id);
    EXPECT_EQ(after.title, "dog title");
    EXPECT_EQ(after.summary, QStringList{"dog point"});
    EXPECT_EQ(after.rawTranscript, "the dog said");
    const QList<NoteVersion> versions = runTask(versionRepository().getNoteVersions(id));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions[0].title, "cat title");
    EXPECT_TRUE(toasted("Replaced 4 instances."));
}

TEST_F(FindReplaceRunTest, NoMatchWritesNothingAndAChangeMadeMeanwhileSurvives) {
    const QString id = createNote("Plan", {{"", NoteBlockType::paragraph, "one", 0}});
    start(id);
    type("one", "two");
    // A change arrives while the dialog is open (a sync pull, say).
    runTask(repository().updateNote(id, NoteUpdate{.title = QString("Plan one")}));
    submit();
    // Both the block and the title that arrived after typing are replaced, hence 2 instances.
    EXPECT_EQ(note(id).title, "Plan two");
    EXPECT_EQ(note(id).markdown(), "two");
    EXPECT_TRUE(toasted("Replaced 2 instances."));

    // The first toast has to go, or the empty toast expected at the end would prove nothing. The
    // version count is likewise taken as a baseline, since the first run may have added one.
    ASSERT_TRUE(clearToast());
    const qsizetype versions = runTask(versionRepository().getNoteVersions(id)).size();
    start(id);
    type("two", "three");
    // Takes away both occurrences of "two", in the title and in the block, after the find text was
    // typed.
    runTask(repository().updateNote(
        id, NoteUpdate{.title = QString("Plan"),
                       .blocks = QList<NoteBlock>{{"", NoteBlockType::paragraph, "x", 0}}}));
    submit();
    EXPECT_EQ(runTask(versionRepository().getNoteVersions(id)).size(), versions);
    EXPECT_EQ(toast(), QString());
}

TEST_F(FindReplaceRunTest, ANoteDeletedWhileTheDialogIsOpenIsLeftAlone) {
    const QString id = createNote("Plan", {{"", NoteBlockType::paragraph, "one", 0}});
    start(id);
    type("one", "two");
    runTask(trashRepository().trashNote(id));
    submit();
    EXPECT_TRUE(runTask(versionRepository().getNoteVersions(id)).isEmpty());
    EXPECT_EQ(toast(), QString());
}

}  // namespace
}  // namespace vellis
