#pragma once

#include <QPointer>
#include <QWidget>

namespace vellis {

class AppRouter;
class NoteReadingHost;
class ProviderContainer;
class ShellScope;
class VellisNavRail;

// Wraps the shell navigator's pages. From 840 px of width: rail, list pane with the current
// page, a hairline and the reading pane; below: the current page alone. The shell keeps no
// state of its own: it reads and changes the selection entries, so a resize across 840 px
// keeps the selection.
class VellisShell : public QWidget {
    Q_OBJECT

public:
    VellisShell(ProviderContainer& container, QWidget* listPage, QWidget* parent = nullptr);
    ~VellisShell() override;

    bool isExpandedLayout() const;
    VellisNavRail* rail() const { return _rail; }
    QWidget* listPane() const { return _listPane; }
    QWidget* divider() const { return _divider; }
    NoteReadingHost* readingHost() const { return _readingHost; }

    // A request to go back from the current shell page. Returns false when it is not
    // intercepted (at the library); otherwise drops the top settings pane, or pops, or goes to
    // the library.
    bool handleBackRequest();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPanes();
    void pageChanged();
    void clearSettingsPanesOffSettings();
    void clearInPaneCaptureWhenNarrow();
    bool handleArrowKey(QKeyEvent* event, const QWidget* receiver);
    bool receivesKeysFor(QObject* receiver) const;

    ProviderContainer& _container;
    std::shared_ptr<AppRouter> _router;
    ShellScope* _scope;
    VellisNavRail* _rail;
    QWidget* _listPane;
    QPointer<QWidget> _listPage;
    QWidget* _divider;
    NoteReadingHost* _readingHost;
};

}  // namespace vellis
