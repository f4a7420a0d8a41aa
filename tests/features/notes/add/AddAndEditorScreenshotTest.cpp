#include "core/text/MarkdownReader.h"
#include "features/notes/add/AddDock.h"
#include "features/notes/add/NotebookPicker.h"
#include "features/notes/editor/NoteEditScreen.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/SideFlyout.h"

#include "AddSheetFixture.h"

#include <cstdio>

namespace vellis {
namespace {

using testing::processEvents;
using testing::runTask;

const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};

QString suffix(Brightness brightness) {
    return brightness == Brightness::Light ? "light" : "dark";
}

class AddAndEditorScreenshotTest : public testing::AddSheetFixture {
public:
    static void SetUpTestSuite() {
        VellisFonts::registerBundledFonts();
        std::printf("Screenshots: %s\n", qPrintable(testing::screenshotFolder()));
    }
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }

    void shoot(const QString& name) {
        processEvents(10);
        QTest::qWait(30);
        const QString path = testing::screenshotFolder() + "/" + name + ".png";
        ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
    }
    QString sampleNote() {
        const QString markdown =
            "A walk along the river to settle the week.\n\n## Errands\n\n- Post office before noon\n"
            "- [ ] Hinges for the **shed door**\n  - two of them\n\n> Walk slowly; the path is older than "
            "the plan.\n\n"
            "```python\nprint('hello')\n```\n\n---\n\nThen home.";
        return createNote("Tuesday by the river", parseMarkdown(markdown, false).blocks, NoteStyle::prose);
    }
};

TEST_F(AddAndEditorScreenshotTest, Editor) {
    const QString id = sampleNote();
    for (Brightness brightness : kBoth) {
        Theme::instance().setBrightness(brightness, false);
        window.resize(1400, 900);
        window.activateWindow();
        VellisEditor* compose = embedded(std::nullopt, notebook());
        shoot("editor-embedded-compose-" + suffix(brightness));
        delete compose;

        VellisEditor* edit = embedded(id);
        edit->bodyField()->setFocus();
        waitUntil([&] { return edit->formattingBar()->isVisible(); });
        shoot("editor-embedded-edit-bar-" + suffix(brightness));
        QTest::mouseClick(edit->formattingBar()->findChild<QAbstractButton*>("format-help"), Qt::LeftButton);
        waitUntil([&] { return window.findChild<SideFlyoutPanel*>() != nullptr; });
        QTest::qWait(450);  // the panel's slide
        shoot("editor-embedded-formatting-" + suffix(brightness));
        window.findChild<SideFlyoutPanel*>()->close();
        QTest::qWait(450);
        delete edit;

        window.resize(700, 900);
        auto* page = new NoteEditScreen(container, id, std::nullopt, std::nullopt, &window);
        page->setGeometry(window.rect());
        page->show();
        waitUntil([&] { return !page->editor()->isLoading(); });
        shoot("editor-page-" + suffix(brightness));
        delete page;
    }
}

TEST_F(AddAndEditorScreenshotTest, AddSheetPickerAndDock) {
    runTask(notebookRepository().createNotebook("Recipes"));
    runTask(notebookRepository().createNotebook("Work, and a notebook with a long name that does not fit"));
    for (Brightness brightness : kBoth) {
        Theme::instance().setBrightness(brightness, false);
        window.resize(1400, 900);
        QWidget list(&window);
        list.setGeometry(window.rect());
        list.show();
        auto* dock = new AddDock(&list);
        dock->setGeometry(0, 900 - AddDock::kStripHeight, 420, AddDock::kStripHeight);
        dock->show();
        shoot("add-dock-" + suffix(brightness));

        openSheet({std::nullopt, std::nullopt, [] {}, [] {}});
        QTest::qWait(300);
        shoot("add-sheet-top-" + suffix(brightness));
        showImportPage();
        shoot("add-sheet-import-" + suffix(brightness));
        dismissSheet();
        QTest::qWait(300);

        runDetached([](QWidget* context, QList<Notebook> notebooks) -> QCoro::Task<> {
            co_await showNotebookPicker(context, notebooks);
        }(&window, runTask(notebookRepository().getNotebooks())));
        QTest::qWait(300);
        shoot("add-notebook-picker-" + suffix(brightness));
        for (ModalOverlay* overlay : ModalOverlay::openOverlays(&window)) overlay->finish();
        QTest::qWait(300);
    }
}

}  // namespace
}  // namespace vellis
