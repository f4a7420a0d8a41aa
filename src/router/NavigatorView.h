#pragma once

#include "router/RoutePage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace vellis {

class FadeThroughLayer;

// Shows one navigator's pages as a stack of widgets: only the top page is visible, the pages
// below stay alive (and keep their state) while covered. A page that arrives on top enters
// with the fade-through; a top page that leaves runs it in reverse.
class NavigatorView : public QWidget {
    Q_OBJECT

public:
    using PageBuilder = std::function<QWidget*(const RoutePage&)>;

    explicit NavigatorView(PageBuilder build, QWidget* parent = nullptr);

    // Brings the widgets in line with the navigator's pages (bottom first), matched by page key.
    void showPages(const std::vector<RoutePage>& pages);

    QWidget* currentPage() const;
    QWidget* page(quint64 pageKey) const;
    int pageCount() const { return static_cast<int>(_pages.size()); }

    void setAnimated(bool animated) { _animated = animated; }
    bool isTransitionRunning() const;
    // Length of the running (or last) transition and whether it runs forward.
    int transitionDurationMs() const;
    bool isTransitionForward() const;
    void finishTransition();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Page {
        quint64 key;
        QPointer<QWidget> widget;
    };

    void startTransition(QWidget* pictured, bool forward);
    void showOnlyTop();

    PageBuilder _build;
    std::vector<Page> _pages;
    FadeThroughLayer* _layer;
    QVariantAnimation* _animation;
    QPointer<QWidget> _enteringPage;
    std::vector<QPointer<QWidget>> _retiring;
    bool _animated = true;
};

}  // namespace vellis
