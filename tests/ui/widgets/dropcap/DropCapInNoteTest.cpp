/*
 * Tests when a note body gives its first paragraph a drop cap and which widget draws it. Each test
 * builds a document from blocks inside a shown window, then searches it for drop cap widgets and
 * inspects the one it finds. The bundled fonts are registered once before the first test, and the
 * brightness is put back after each, because the theme is shared.
 */
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/dropcap/DropCapRich.h"
#include "ui/widgets/note/NoteDocument.h"
#include "ui/widgets/note/ParagraphBlock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using T = NoteBlockType;

// Satisfies the document's need for an opener without ever opening a link.
class NoOpener : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

const QString kProse =
    "The path along the river was quiet today. Two herons stood in the shallows, a cyclist rang her bell "
    "twice, and the smell of cut grass hung over the meadow long after the mowers had gone home.";

// A note body shown 600 wide; a prose note asks for the drop cap, an outline note does not.
struct ShownNote {
    ShownNote(const QList<NoteBlock>& blocks, bool prose)
        : document(new NoteDocument(blocks, prose, {}, std::make_shared<NoOpener>(), &window)) {
        window.resize(600, 800);
        document->setGeometry(0, 0, 600, 800);
        window.show();
        testing::processEvents();
    }
    QList<DropCapText*> caps() const { return document->findChildren<DropCapText*>(); }

    // Must stay declared before the document, whose constructor is given the window's address.
    QWidget window;
    NoteDocument* document;
};

class DropCapInNoteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }
    // Done here and not at the end of the test that goes dark, so that it also happens when an
    // ASSERT ends that test early.
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }
};

// The heading does not use up the cap. Both paragraphs hold the same text, so the count of one
// shows that the second stays without.
TEST_F(DropCapInNoteTest, AProseNoteOpensWithTheCapAndAnOutlineNoteWithout) {
    const QList<NoteBlock> blocks{
        {"h", T::heading, "Walk", 0}, {"p1", T::paragraph, kProse, 0}, {"p2", T::paragraph, kProse, 0}};
    ShownNote prose(blocks, true);
    ASSERT_EQ(prose.caps().size(), 1);
    EXPECT_EQ(prose.caps()[0]->text(), kProse);
    EXPECT_TRUE(prose.caps()[0]->geometryNow().hasCap);
    // Unmarked text uses the base widget; the rich form appears only in the next test, where the
    // paragraph has marks.
    EXPECT_EQ(qobject_cast<DropCapRich*>(prose.caps()[0]), nullptr);

    ShownNote outline(blocks, false);
    EXPECT_TRUE(outline.caps().isEmpty());
}

TEST_F(DropCapInNoteTest, AMarkedUpFirstParagraphKeepsItsMarksAndFollowsTheTheme) {
    ShownNote prose({{"p1", T::paragraph, "A **bold** start and a [link](https://a.io) in " + kProse, 0}},
                    true);
    ASSERT_EQ(prose.caps().size(), 1);
    auto* rich = qobject_cast<DropCapRich*>(prose.caps()[0]);
    ASSERT_NE(rich, nullptr);
    // The widget's text is what the reader sees: the asterisks and the link's address are gone,
    // and the words remain.
    EXPECT_TRUE(rich->text().startsWith("A bold start and a link in "));
    EXPECT_EQ(rich->color(), Theme::instance().current().colors.ink);

    Theme::instance().setBrightness(Brightness::Dark, false);
    testing::processEvents();
    // Reads the same widget as before the switch, so the colour has to change in place.
    EXPECT_EQ(rich->color(), VellisColors::dark().ink);
}

}  // namespace
}  // namespace vellis
