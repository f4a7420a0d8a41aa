#pragma once

#include "features/shell/ReadingPaneContent.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

class ProviderContainer;

// The wide layout's reading pane: turns the selection entries into one view. A change of what it
// shows builds a fresh view; the same content keeps its view (and its state).
class NoteReadingHost : public QWidget {
    Q_OBJECT

public:
    NoteReadingHost(ProviderContainer& container, QWidget* parent = nullptr);

    // True while the current page belongs to the settings pages.
    void setInSettings(bool inSettings);

    QWidget* content() const { return _content; }
    const ReadingPaneContent& shown() const { return _shown; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    ReadingPaneSelection selection() const;
    QWidget* buildFor(const ReadingPaneContent& content);
    QWidget* buildNote(const NotePaneContent& note);
    QWidget* buildCompose();

    ProviderContainer& _container;
    bool _inSettings = false;
    ReadingPaneContent _shown;
    QPointer<QWidget> _content;
    QWidget* _grain;
};

}  // namespace vellis
