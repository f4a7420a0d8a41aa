#pragma once

#include <QWidget>

namespace vellis {

class NoteReadingPane;
class ProviderContainer;

// The page of a note opened as a route: the reading pane with its back button, under the grain.
class NoteViewScreen : public QWidget {
    Q_OBJECT
public:
    NoteViewScreen(ProviderContainer& container, const QString& noteId, QWidget* parent = nullptr);

    NoteReadingPane* pane() const { return _pane; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteReadingPane* _pane;
};

}  // namespace vellis
