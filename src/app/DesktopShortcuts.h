#pragma once

#include <QObject>

class QAction;
class QMainWindow;

namespace vellis {

class ProviderContainer;

// The application menu bar around the whole window, with the program's only global shortcuts:
// Ctrl+comma (settings), Ctrl+N (new note) and Ctrl+F (find).
class DesktopShortcuts : public QObject {
    Q_OBJECT

public:
    DesktopShortcuts(QMainWindow* window, ProviderContainer& container);

    QAction* settingsAction() const { return _settings; }
    QAction* newNoteAction() const { return _newNote; }
    QAction* findAction() const { return _find; }

private:
    QAction* _settings;
    QAction* _newNote;
    QAction* _find;
};

}  // namespace vellis
