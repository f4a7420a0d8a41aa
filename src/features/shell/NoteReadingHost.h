#pragma once

#include <QPointer>
#include <QWidget>

namespace vellis {

class ProviderContainer;

// The wide layout's reading pane: turns the selection entries into one view. A change of note
// or mode builds a fresh view; the same note in the same mode keeps its view (and its state).
class NoteReadingHost : public QWidget {
    Q_OBJECT

public:
    NoteReadingHost(ProviderContainer& container, QWidget* parent = nullptr);

    // True while the current location belongs to the settings pages.
    void setInSettings(bool inSettings);

    QWidget* content() const { return _content; }
    // Names what is shown: "settings-…", "capture-pane", "compose", "placeholder",
    // "edit-<id>", "versions-<id>" or "read-<id>".
    QString contentKey() const { return _key; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QWidget* buildFor(const QString& key);

    ProviderContainer& _container;
    bool _inSettings = false;
    QString _key;
    QPointer<QWidget> _content;
    QWidget* _grain;
};

}  // namespace vellis
