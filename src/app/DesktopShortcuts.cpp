#include "app/DesktopShortcuts.h"

#include "app/AppTexts.h"
#include "base/framework/ProviderContainer.h"
#include "router/AppRouterProvider.h"
#include "router/RootNavigatorKey.h"
#include "standins/FrameStandIns.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace vellis {

DesktopShortcuts::DesktopShortcuts(QMainWindow* window, ProviderContainer& container) : QObject(window) {
    QMenuBar* bar = window->menuBar();
    const auto router = container.read(appRouterProvider);
    ProviderContainer* containerPtr = &container;

    QMenu* app = bar->addMenu(apptexts::menuApp);
    QAction* about = app->addAction(apptexts::menuAbout);
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, window, [window] {
        QMessageBox::about(window, apptexts::menuAbout,
                           apptexts::title + QLatin1Char(' ') + QCoreApplication::applicationVersion());
    });
    _settings = app->addAction(apptexts::menuSettings);
    _settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    _settings->setMenuRole(QAction::PreferencesRole);
    connect(_settings, &QAction::triggered, this, [router] { router->go(QStringLiteral("/settings")); });
    app->addSeparator();
    QAction* quit = app->addAction(apptexts::menuQuit);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);

    QMenu* file = bar->addMenu(apptexts::menuFile);
    _newNote = file->addAction(apptexts::menuNewNote);
    _newNote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(_newNote, &QAction::triggered, this, [containerPtr] {
        if (QWidget* context = rootNavigatorKey.currentContext())
            containerPtr->read(addSheetProvider)->show(context);
    });

    QMenu* edit = bar->addMenu(apptexts::menuEdit);
    _find = edit->addAction(apptexts::menuFind);
    _find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(_find, &QAction::triggered, this, [router] { router->go(QStringLiteral("/search")); });

    QMenu* view = bar->addMenu(apptexts::menuView);
    QAction* fullScreen = view->addAction(apptexts::menuToggleFullScreen);
    fullScreen->setShortcut(QKeySequence::FullScreen);
    connect(fullScreen, &QAction::triggered, window,
            [window] { window->setWindowState(window->windowState() ^ Qt::WindowFullScreen); });

    QMenu* windowMenu = bar->addMenu(apptexts::menuWindow);
    connect(windowMenu->addAction(apptexts::menuMinimize), &QAction::triggered, window,
            &QWidget::showMinimized);
    connect(windowMenu->addAction(apptexts::menuZoom), &QAction::triggered, window,
            [window] { window->setWindowState(window->windowState() ^ Qt::WindowMaximized); });

    // The shortcuts act wherever the focus is in the window, and repeat while held.
    for (QAction* action : {_settings, _newNote, _find}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setAutoRepeat(true);
    }
}

}  // namespace vellis
