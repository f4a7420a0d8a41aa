/*
 * Tests the general settings page: theme, text size and which notebooks open on launch. Pages are
 * built over the fixture's notebook list, which takes about 10 ms to load, and rows are found by
 * title or through the page's accessors. Two click helpers reflect the two outcomes of a launch
 * row: clickForMenu() waits until a menu is there, while click() waits long enough to show that
 * none came. Results are read from the providers, the preferences file and the rows themselves.
 */
#include "features/settings/SettingsGeneralScreen.h"

#include "SettingsFixture.h"
#include "base/framework/InterfacePreferenceProviders.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/settings/kit/SettingsSliderTile.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/SheetMenuPanel.h"

#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::processEvents;

class SettingsGeneralTest : public testing::SettingsFixture {
protected:
    SettingsGeneralScreen* open() {
        page = build<SettingsGeneralScreen>(SettingsPageScreenArgs{SettingsPane::general, false});
        // The notebook list arrives a moment after the page opens.
        waitForEntry(notebooksProvider);
        return page;
    }
    // A missing title is reported with ADD_FAILURE because FAIL returns without a value and cannot
    // be used in a function that returns a pointer.
    SettingsSelectableRow* selectable(const QString& title) {
        for (auto* row : page->column()->findChildren<SettingsSelectableRow*>()) {
            if (row->title() == title) return row;
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }
    // The theme rows and the launch rows are the same type, so the result mixes both groups: one
    // selected theme followed by the selected launch choice, if that is one of these rows.
    QStringList selectedTitles() {
        QStringList titles;
        for (auto* row : page->column()->findChildren<SettingsSelectableRow*>()) {
            if (row->isSelected()) titles << row->title();
        }
        return titles;
    }
    // Clicks a row and gives the notebook list time to arrive: no menu follows.
    void click(QAbstractButton* row) {
        row->click();
        // Four times the 10 ms the list takes to load, so a menu that was going to open would be
        // open by now.
        QTest::qWait(40);
    }
    // Clicks a row and waits for the menu that follows once the notebook list is there.
    void clickForMenu(QAbstractButton* row) {
        row->click();
        waitUntil([&] { return menu() != nullptr; });
    }
    // Looks in the overlay opened last and returns null when there is none, or when it holds no
    // menu panel.
    SheetMenuPanel* menu() {
        const auto open = ModalOverlay::openOverlays(&window);
        return open.isEmpty() ? nullptr : open.last()->findChild<SheetMenuPanel*>();
    }
    QStringList menuLabels() {
        QStringList labels;
        if (SheetMenuPanel* panel = menu()) {
            for (auto* entry : panel->entries()) labels << entry->text();
        }
        return labels;
    }
    void dismissMenu() {
        // The window is 1400 by 900, so this point lies near its bottom left corner, outside the
        // panel; a click there lands on the overlay and closes the menu.
        QTest::mouseClick(ModalOverlay::openOverlays(&window).last(), Qt::LeftButton, {}, QPoint(5, 890));
        QTest::qWait(20);
    }
    LaunchPreferences launch() { return container.read(launchPreferencesProvider)->state(); }

    SettingsGeneralScreen* page = nullptr;
};

TEST_F(SettingsGeneralTest, ThemeRowsSetTheModeAndFollowItWhenItChangesElsewhere) {
    open();
    EXPECT_EQ(selectedTitles(), (QStringList{"Dark", "All notebooks"}));  // the defaults
    click(selectable("Light"));
    EXPECT_EQ(container.read(themeModeProvider)->state(), ThemeMode::light);
    EXPECT_EQ(stored("theme_mode").toString(), "light");
    EXPECT_EQ(selectedTitles(), (QStringList{"Light", "All notebooks"}));
    // Settings sync writes through the same setter: the open page shows it at once.
    container.read(themeModeProvider)->set(ThemeMode::system);
    // Read with no wait in between: the rows must follow the provider within the call to set().
    EXPECT_EQ(selectedTitles(), (QStringList{"System", "All notebooks"}));
}

TEST_F(SettingsGeneralTest, TextSizeSliderStopsAtTwelveValuesAndReadsPercent) {
    open();
    SettingsSliderTile* tile = page->textSizeTile();
    QSlider* slider = tile->slider();
    EXPECT_EQ(tile->valueText(), "100%");
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 11);
    // A stop stands for 85 + 5 × stop percent: stop 3 is 100% and stop 11 is 140%. The slider
    // starts on stop 3, so the list reaches it from stop 1, which makes it a real change.
    const std::pair<int, const char*> stops[] = {
        {0, "85%"}, {1, "90%"}, {3, "100%"}, {6, "115%"}, {11, "140%"}};
    for (const auto& [stop, text] : stops) {
        SCOPED_TRACE(text);
        slider->setValue(stop);  // as a drag moves it
        // Compared exactly, so the page has to arrive at the same double. A scale built up by
        // adding 0.05 again and again could differ in its last bits.
        const double expected = (85 + 5 * stop) / 100.0;
        EXPECT_EQ(container.read(textScaleProvider)->state(), expected);
        EXPECT_EQ(stored("text_scale").toDouble(), expected);
        EXPECT_EQ(tile->valueText(), QString(text));
    }
    // A stored scale between two stops shows its own value at the nearest stop.
    container.read(textScaleProvider)->set(1.12);
    // 112% lies (112 - 85) / 5 = 5.4 stops along, so the handle rests on stop 5, while the text
    // keeps 112% and is not rounded to that stop's 110%.
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(tile->valueText(), "112%");
}

// Dragging rescales the whole window at every stop, which restyles the page under the pointer; the
// drag goes on to the end.
TEST_F(SettingsGeneralTest, DraggingTheTextSizeStoresEveryStopWhileTheWindowRescales) {
    open();
    const auto scale = container.read(textScaleProvider);
    // Ties the theme to the setting for this test, so each stop restyles the window in the middle
    // of the drag. The window is the context object, so the connection ends with it.
    QObject::connect(scale.get(), &StateNotifier::changed, &window,
                     [scale] { Theme::instance().setTextScale(scale->state()); });
    QSlider* slider = page->textSizeTile()->slider();
    // The style option is filled by hand because QSlider::initStyleOption() is protected. It
    // yields the centre of the handle: the press has to land on the handle, since a press on the
    // groove would not start a drag.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QPoint handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QList<double> seen;
    QObject::connect(scale.get(), &StateNotifier::changed, &window,
                     [&seen, scale] { seen << scale->state(); });
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    // Moves in steps of 8 pixels to the right end. The width is read again on each turn because
    // rescaling can change it during the drag.
    for (int x = handle.x(); x <= slider->width(); x += 8) {
        // A drag move has no button as its cause but the left one held down. Sending the event
        // straight to the slider keeps the test independent of where the real cursor is.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, handle.y()),
                         slider->mapToGlobal(QPointF(x, handle.y())), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, handle.y()));
    EXPECT_EQ(scale->state(), 1.4);
    EXPECT_EQ(stored("text_scale").toDouble(), 1.4);
    EXPECT_EQ(page->textSizeTile()->valueText(), "140%");
    // From stop 3 to stop 11 there are 8 changes, so fewer would mean that a stop was skipped.
    EXPECT_GE(seen.size(), 8);  // every stop on the way
    // The theme is one instance for the whole process, so the scale is put back for the tests that
    // follow.
    Theme::instance().setTextScale(1.0);
}

TEST_F(SettingsGeneralTest, SpecificNotebookWithoutAStoredOneAsksAndDismissingChangesNothingMore) {
    notebooks = {{"nb-a", "Archive"}, {"nb-w", "Work"}};
    open();
    EXPECT_TRUE(page->notebookRow()->isHidden());
    EXPECT_EQ(page->specificRow()->subtitle(), "Always open one notebook.");

    // The shelf is stored by the click itself and the menu comes afterwards. Dismissing it
    // therefore leaves the specific notebook shelf chosen with no notebook, and the two rows then
    // prompt for one.
    clickForMenu(page->specificRow());
    EXPECT_EQ(stored("launch_shelf").toString(), "specificNotebook");
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menuLabels(), (QStringList{"Archive", "Work"}));
    dismissMenu();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(launch().shelf, LaunchShelf::specificNotebook);
    EXPECT_FALSE(launch().specificNotebookId);
    EXPECT_EQ(page->specificRow()->subtitle(), "Click “Choose notebook” below.");
    EXPECT_FALSE(page->notebookRow()->isHidden());
    EXPECT_EQ(page->notebookRow()->title(), "Choose notebook");
    EXPECT_EQ(page->notebookRow()->subtitle(), "Click to choose which notebook opens on launch.");

    // The notebook row asks again; choosing stores the notebook.
    clickForMenu(page->notebookRow());
    // A timeout in waitUntil() ends just that helper, not the test, so this check stops the test
    // before the menu is used.
    ASSERT_NE(menu(), nullptr);
    // Entries follow the order of the notebook list, so index 1 is Work, stored by its id "nb-w".
    menu()->entries()[1]->click();
    QTest::qWait(20);
    EXPECT_EQ(stored("launch_specific_notebook").toString(), "nb-w");
    EXPECT_EQ(page->notebookRow()->title(), "Notebook: Work");
    EXPECT_EQ(page->specificRow()->subtitle(), "Opens “Work”.");

    // With a notebook stored, choosing the shelf again asks nothing.
    click(page->specificRow());
    EXPECT_EQ(menu(), nullptr);
}

// The stored id is kept even though its notebook is gone. The shelf row looks at whether an id is
// stored and so asks nothing, while the titles look the id up in the list and fall back to "Choose
// notebook".
TEST_F(SettingsGeneralTest, AStoredNotebookThatWasDeletedReadsChooseNotebookAndOnlyItsRowAsks) {
    store("launch_shelf", "specificNotebook");
    store("launch_specific_notebook", "nb-w");
    notebooks = {{"nb-a", "Archive"}, {"nb-w", "Work"}};
    open();
    EXPECT_EQ(page->notebookRow()->title(), "Notebook: Work");

    // The note store announces the deletion; the open page follows.
    setNotebooks({{"nb-a", "Archive"}});
    EXPECT_EQ(page->notebookRow()->title(), "Choose notebook");
    EXPECT_EQ(page->specificRow()->subtitle(), "Click “Choose notebook” below.");

    click(page->specificRow());
    EXPECT_EQ(menu(), nullptr);
    clickForMenu(page->notebookRow());
    EXPECT_EQ(menuLabels(), QStringList{"Archive"});
    dismissMenu();
    // Dismissing the menu neither replaces nor clears the id of the deleted notebook.
    EXPECT_EQ(stored("launch_specific_notebook").toString(), "nb-w");
}

// The fixture's list starts empty. Both rows would ask here, as no notebook is stored, but with
// nothing to offer no menu opens.
TEST_F(SettingsGeneralTest, WithoutNotebooksChooseNotebookOpensNoMenu) {
    open();
    click(page->specificRow());
    EXPECT_EQ(menu(), nullptr);
    click(page->notebookRow());
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(page->notebookRow()->title(), "Choose notebook");
}

// The person sees no menu, as with no notebooks; the failure is in the event log, once.
TEST_F(SettingsGeneralTest, ANotebookListThatCannotBeReadOpensNoMenuAndIsLogged) {
    // There is a notebook to offer, so the missing menu below comes from the failed read and not
    // from an empty list.
    notebooks = {{"nb-a", "Archive"}};
    open();
    const qsizetype logged = testing::sharedLogDetails("settings.list-notebooks-failed").size();
    // Set before the entry is dropped, because a load takes the flag when it starts.
    notebooksFail = true;
    container.invalidate(notebooksProvider);  // the next wait is a real one, and fails
    click(page->specificRow());
    EXPECT_EQ(menu(), nullptr);
    // The shelf is kept although the list could not be read.
    EXPECT_EQ(launch().shelf, LaunchShelf::specificNotebook);
    const QStringList details = testing::sharedLogDetails("settings.list-notebooks-failed");
    // Growth by one is checked because the log is shared with other tests; the detail is the kind
    // of error, without its message.
    ASSERT_EQ(details.size(), logged + 1);
    EXPECT_EQ(details.last(), "VellisError");
}

TEST_F(SettingsGeneralTest, AnotherShelfHidesTheNotebookRowButKeepsTheStoredNotebook) {
    store("launch_shelf", "specificNotebook");
    store("launch_specific_notebook", "nb-a");
    notebooks = {{"nb-a", "Archive"}};
    open();
    click(selectable("Last used notebook"));
    EXPECT_EQ(stored("launch_shelf").toString(), "lastUsed");
    EXPECT_TRUE(page->notebookRow()->isHidden());
    EXPECT_EQ(page->specificRow()->subtitle(), "Always open one notebook.");
    EXPECT_EQ(stored("launch_specific_notebook").toString(), "nb-a");

    // Returning to the specific shelf finds the notebook still stored, so it is in effect again
    // without a question.
    click(page->specificRow());
    EXPECT_EQ(menu(), nullptr);
    EXPECT_FALSE(page->notebookRow()->isHidden());
    EXPECT_EQ(page->notebookRow()->title(), "Notebook: Archive");
}

// The menu's wait for the list ends with nothing when the page has gone meanwhile.
TEST_F(SettingsGeneralTest, APageClosedWhileTheListLoadsOpensNoMenu) {
    notebooks = {{"nb-a", "Archive"}};
    open();
    container.invalidate(notebooksProvider);  // the next wait is a real one
    // Clicked directly and not through click(), whose wait would let the list arrive before the
    // page is deleted.
    page->specificRow()->click();
    delete page;
    // Longer than the 10 ms load, so the pending wait resumes with the page gone. From here on the
    // test uses the window and the container, not the deleted page.
    QTest::qWait(40);
    EXPECT_EQ(menu(), nullptr);
    // The shelf was stored by the click before the wait began, so closing the page does not undo
    // it.
    EXPECT_EQ(launch().shelf, LaunchShelf::specificNotebook);
}

}  // namespace
}  // namespace vellis
