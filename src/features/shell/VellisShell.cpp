#include "features/shell/VellisShell.h"

#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/notes/NoteScreens.h"
#include "features/shell/LayoutRules.h"
#include "features/shell/NoteReadingHost.h"
#include "features/shell/RailSection.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "features/shell/VellisNavRail.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace vellis {
namespace {

// The 1 px line between the list pane and the reading pane.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::of(this).colors.hairline);
    }
};

// Widgets that use the Left and Right keys themselves keep them.
bool usesArrowKeys(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    const auto keyboardText = [](Qt::TextInteractionFlags flags) {
        return flags.testAnyFlags(Qt::TextEditable | Qt::TextSelectableByKeyboard);
    };
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return keyboardText(edit->textInteractionFlags());
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return keyboardText(plain->textInteractionFlags());
    }
    return widget->property("vellisUsesArrowKeys").toBool();
}

bool isSettingsPage(const Destination& destination) {
    return railSectionOf(destination) == RailSection::settings;
}

}  // namespace

VellisShell::VellisShell(ProviderContainer& container, QWidget* listPage, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _router(container.read(appRouterProvider)),
      _scope(new ShellScope(this)),
      _rail(new VellisNavRail(this)),
      _listPane(new QWidget(this)),
      _listPage(listPage),
      _divider(new Hairline(this)),
      _readingHost(new NoteReadingHost(container, this)) {
    setFocusPolicy(Qt::NoFocus);
    _listPane->setObjectName(QStringLiteral("listPane"));
    if (listPage) listPage->setParent(_listPane);
    connect(_rail, &VellisNavRail::destinationRequested, this,
            [this](const Destination& destination) { _router->go(destination); });
    connect(_router.get(), &AppRouter::changed, this, &VellisShell::pageChanged);
    connect(container.read(settingsPaneProvider).get(), &StateNotifier::changed, this,
            &VellisShell::clearSettingsPanesOffSettings);
    connect(container.read(captureInPaneProvider).get(), &StateNotifier::changed, this,
            &VellisShell::clearInPaneCaptureWhenNarrow);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // The pip stays while an offered build was already announced on an earlier launch.
    const auto nudge = container.read(updateNudgeControllerProvider);
    const auto showPip = [rail = _rail, nudge = nudge.get()] {
        rail->setShowsUpdatePip(nudge->state().showHint);
    };
    connect(nudge.get(), &StateNotifier::changed, _rail, showPip);
    showPip();
    qApp->installEventFilter(this);
    pageChanged();
    layoutPanes();
}

VellisShell::~VellisShell() {
    qApp->removeEventFilter(this);
}

bool VellisShell::isExpandedLayout() const {
    return _scope->expanded();
}

void VellisShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanes();
}

void VellisShell::layoutPanes() {
    const bool expanded = layout::isExpandedWidth(width());
    _rail->setVisible(expanded);
    _divider->setVisible(expanded);
    _readingHost->setVisible(expanded);
    if (expanded) {
        const int listWidth = qRound(layout::listPaneWidth(width()));
        const int dividerLeft = layout::railWidth + listWidth;
        const int readingLeft = dividerLeft + layout::dividerWidth;
        _rail->setGeometry(0, 0, layout::railWidth, height());
        _listPane->setGeometry(layout::railWidth, 0, listWidth, height());
        _divider->setGeometry(dividerLeft, 0, layout::dividerWidth, height());
        _readingHost->setGeometry(readingLeft, 0, qMax(0, width() - readingLeft), height());
    } else {
        _listPane->setGeometry(rect());
    }
    if (_listPage) _listPage->setGeometry(_listPane->rect());
    _scope->setExpanded(expanded);
    clearInPaneCaptureWhenNarrow();
    clearSettingsPanesOffSettings();
}

void VellisShell::pageChanged() {
    const Destination& destination = _router->destination();
    _rail->setDestination(destination);
    _readingHost->setInSettings(isSettingsPage(destination));
    clearSettingsPanesOffSettings();
}

// Leaving the settings pages closes the settings panes; done after the current frame.
void VellisShell::clearSettingsPanesOffSettings() {
    const auto offSettings = [this] {
        return isExpandedLayout() && !isSettingsPage(_router->destination()) &&
               !_container.read(settingsPaneProvider)->state().empty();
    };
    if (!offSettings()) return;
    QTimer::singleShot(0, this, [this, offSettings] {
        if (offSettings()) _container.read(settingsPaneProvider)->clear();
    });
}

// The list page alone cannot show a capture in a pane.
void VellisShell::clearInPaneCaptureWhenNarrow() {
    const auto narrowWithCapture = [this] {
        return !layout::isExpandedWidth(width()) &&
               _container.read(captureInPaneProvider)->state().has_value();
    };
    if (!narrowWithCapture()) return;
    QTimer::singleShot(0, this, [this, narrowWithCapture] {
        if (narrowWithCapture()) _container.read(captureInPaneProvider)->clear();
    });
}

void VellisShell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).colors.paper);
}

bool VellisShell::handleBackRequest() {
    const Destination home = LibraryScreenArgs{};
    if (_router->destination() == home) return false;
    auto settings = _container.read(settingsPaneProvider);
    if (!settings->state().empty()) {
        settings->pop();
    } else if (_router->canPop()) {
        _router->pop();
    } else {
        _router->go(home);
    }
    return true;
}

void VellisShell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton && handleBackRequest()) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Key events go to the focused widget, or to the window when nothing has focus; both count
// when they are this shell's.
bool VellisShell::receivesKeysFor(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !isVisible()) return false;
    if (widget == this || isAncestorOf(widget)) return true;
    return widget == window() && !QApplication::focusWidget();
}

bool VellisShell::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && receivesKeysFor(watched)) {
        return handleArrowKey(static_cast<QKeyEvent*>(event), static_cast<QWidget*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

bool VellisShell::handleArrowKey(QKeyEvent* event, const QWidget* receiver) {
    if (!isExpandedLayout() || event->isAutoRepeat()) return false;
    int direction = 0;
    if (event->key() == Qt::Key_Right) direction = 1;
    if (event->key() == Qt::Key_Left) direction = -1;
    if (direction == 0) return false;
    if (usesArrowKeys(receiver)) return false;

    const auto selected = _container.read(selectedNoteProvider)->state();
    const QStringList& order = _container.read(noteNavOrderProvider)->state();
    if (_container.read(paneModeProvider)->state() != PaneMode::read || !selected) return false;
    const qsizetype index = order.indexOf(*selected);
    if (index < 0) return false;
    const qsizetype next = index + direction;
    if (next >= 0 && next < order.size()) _container.read(selectedNoteProvider)->set(order[next]);
    return true;
}

}  // namespace vellis
