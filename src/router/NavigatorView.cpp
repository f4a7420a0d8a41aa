#include "router/NavigatorView.h"

#include "router/FadeThrough.h"
#include "router/FadeThroughLayer.h"

#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace vellis {
namespace {

// Set on a page once it has been on top, so that returning to it runs the reverse transition.
constexpr const char* kShownProperty = "vellisPageShown";

}  // namespace

NavigatorView::NavigatorView(PageBuilder build, QWidget* parent)
    : QWidget(parent),
      _build(std::move(build)),
      _layer(new FadeThroughLayer(this)),
      _animation(new QVariantAnimation(this)) {
    _layer->hide();
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _layer->setProgress(value.toDouble()); });
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        _layer->hide();
        _layer->setPicture({});
        _enteringPage = nullptr;
        showOnlyTop();
        for (const QPointer<QWidget>& widget : std::exchange(_retiring, {})) {
            if (widget) widget->deleteLater();
        }
    });
}

QWidget* NavigatorView::currentPage() const {
    return _pages.empty() ? nullptr : _pages.back().widget.data();
}

QWidget* NavigatorView::page(quint64 pageKey) const {
    for (const Page& page : _pages) {
        if (page.key == pageKey) return page.widget;
    }
    return nullptr;
}

bool NavigatorView::isTransitionRunning() const {
    return _animation->state() == QAbstractAnimation::Running;
}

int NavigatorView::transitionDurationMs() const {
    return _animation->duration();
}

bool NavigatorView::isTransitionForward() const {
    return _animation->endValue().toDouble() > 0.5;
}

void NavigatorView::finishTransition() {
    if (isTransitionRunning()) _animation->setCurrentTime(_animation->duration());
}

void NavigatorView::showPages(const std::vector<RoutePage>& pages) {
    finishTransition();
    const QPointer<QWidget> oldTop = currentPage();

    std::vector<Page> next;
    next.reserve(pages.size());
    for (const RoutePage& routePage : pages) {
        auto kept = std::find_if(_pages.begin(), _pages.end(),
                                 [&](const Page& p) { return p.key == routePage.key && p.widget; });
        if (kept != _pages.end()) {
            next.push_back(std::move(*kept));
            _pages.erase(kept);
            continue;
        }
        QWidget* widget = _build(routePage);
        widget->setParent(this);
        widget->setGeometry(rect());
        widget->hide();
        next.push_back({routePage.key, widget});
    }
    std::vector<Page> leaving = std::move(_pages);
    _pages = std::move(next);

    QWidget* newTop = currentPage();
    const bool topChanged = newTop && oldTop && newTop != oldTop;
    const bool oldTopLeaves =
        std::any_of(leaving.begin(), leaving.end(), [&](const Page& p) { return p.widget == oldTop; });
    const bool newTopWasThere = newTop && newTop->property(kShownProperty).toBool();
    if (_animated && isVisible() && topChanged) {
        if (oldTopLeaves && newTopWasThere) {
            startTransition(oldTop, false);  // back to a page that was covered
        } else {
            startTransition(newTop, true);
        }
    }
    for (Page& page : leaving) {
        if (!page.widget) continue;
        if (page.widget == oldTop && isTransitionRunning() && _enteringPage) {
            _retiring.push_back(page.widget);  // stays beneath the entering page until it is in
        } else {
            page.widget->hide();
            page.widget->deleteLater();
        }
    }
    if (!isTransitionRunning()) showOnlyTop();
}

void NavigatorView::startTransition(QWidget* pictured, bool forward) {
    pictured->setGeometry(rect());
    _layer->setGeometry(rect());
    _layer->setPicture(pictured->grab());
    if (forward) {
        // The page below stays on screen until the entering page is fully in.
        _enteringPage = pictured;
        pictured->hide();
        _animation->setDuration(FadeThrough::forwardMs);
        _animation->setStartValue(0.0);
        _animation->setEndValue(1.0);
    } else {
        _enteringPage = nullptr;
        showOnlyTop();
        _animation->setDuration(FadeThrough::reverseMs);
        _animation->setStartValue(1.0);
        _animation->setEndValue(0.0);
    }
    _layer->setProgress(forward ? 0.0 : 1.0);
    _layer->show();
    _layer->raise();
    _animation->start();
}

void NavigatorView::showOnlyTop() {
    QWidget* top = currentPage();
    for (const Page& page : _pages) {
        if (!page.widget) continue;
        if (page.widget == top) {
            page.widget->setGeometry(rect());
            page.widget->show();
            page.widget->raise();
            page.widget->setProperty(kShownProperty, true);
        } else if (page.widget != _enteringPage) {
            page.widget->hide();
        }
    }
    if (_layer->isVisible()) _layer->raise();
}

void NavigatorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const Page& page : _pages) {
        if (page.widget) page.widget->setGeometry(rect());
    }
    _layer->setGeometry(rect());
}

}  // namespace vellis
