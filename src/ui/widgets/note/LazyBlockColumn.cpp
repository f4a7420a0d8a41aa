/*
 * Stacks the blocks of a note and builds a block's view only when it comes near the visible area.
 * Each slot's height is measured from its view, taken from an earlier measurement or estimated
 * from its text. remeasure() sums the heights into _tops, and placeViews() positions the built
 * views by them, so it has to run second. Scrolling, resizing and layout requests lead to
 * revealVisible(), which builds what is missing and shifts the scroll bar so that the content in
 * view stays put.
 */
#include "ui/widgets/note/LazyBlockColumn.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/note/NoteBlockStyles.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vellis {

namespace {

using namespace noteblock;

// The height a built view asks for at a width, as a box layout would give it.
int measuredHeight(QWidget* view, int width) {
    int height = view->hasHeightForWidth() ? view->heightForWidth(width) : -1;
    if (height < 0) height = view->sizeHint().height();
    return std::clamp(height, view->minimumHeight(), view->maximumHeight());
}

// Estimates the line count from an average character width; an empty line still counts as one.
// With a text width of 300 and 8 per character, 37.5 characters fit, so a line of 80 takes 3.
int wrappedLines(const QString& text, double textWidth, double charWidth) {
    int lines = 0;
    const double perLine = std::max(1.0, textWidth / charWidth);
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        lines += std::max(1, int(std::ceil(double(line.size()) / perLine)));
    return lines;
}

SelectableText* selectableIn(QWidget* view) {
    if (auto* text = dynamic_cast<SelectableText*>(view)) return text;
    for (QWidget* child : view->findChildren<QWidget*>())
        if (auto* text = dynamic_cast<SelectableText*>(child)) return text;
    return nullptr;
}

}  // namespace

LazyBlockColumn::LazyBlockColumn(const QList<NoteBlock>& blocks, bool dropCap, TaskToggle onToggleTask,
                                 std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent), _onToggleTask(std::move(onToggleTask)), _opener(std::move(opener)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QList<BlockPlan> plans = planNoteBlocks(blocks, dropCap);
    _slots.reserve(plans.size());
    for (const BlockPlan& plan : plans) {
        // Maps positions among the selectable blocks to slots. For a paragraph, a divider and a
        // paragraph the list is 0, 2, so selectable block 1 is slot 2.
        if (plan.kind != BlockViewKind::divider) _selectable.append(int(_slots.size()));
        _slots.append(Slot{plan});
    }
    // Heights taken over or measured before a new text size no longer hold for blocks without a
    // view; built views ask for their new heights themselves.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        for (Slot& slot : _slots)
            if (!slot.view) slot.knownWidth = -1;
        remeasure();
        placeViews();
        updateGeometry();
    });
    // From here on _tops has one entry more than there are slots, so _tops.back() is valid even
    // for a note without blocks.
    remeasure();
}

void LazyBlockColumn::followScrolling(QAbstractScrollArea* scroll) {
    _scroll = scroll;
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { revealVisible(); });
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // The shift goes first, so that the reveal after it works from the corrected scroll
        // position.
        applyPendingShift();
        revealVisible();
    });
}

// Compares slots by position, and takes a height only where the plans are equal and no view exists
// yet. After a block is inserted at the front, the later slots meet their former neighbours and
// mostly stay estimated. The width comes along with the height, which counts only at that width.
void LazyBlockColumn::adoptHeights(const LazyBlockColumn& previous) {
    const qsizetype count = std::min(_slots.size(), previous._slots.size());
    for (qsizetype i = 0; i < count; ++i) {
        const Slot& before = previous._slots[i];
        if (before.plan != _slots[i].plan || _slots[i].view) continue;
        _slots[i].knownWidth = before.knownWidth;
        _slots[i].knownHeight = before.knownHeight;
    }
    remeasure();
    updateGeometry();
}

LazyBlockColumn::Metrics LazyBlockColumn::metrics() const {
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    Metrics metrics;
    // At least 1, because the estimates divide by it.
    metrics.charWidth = std::max(1.0, QFontMetricsF(theme.type.body.font(scale)).averageCharWidth());
    metrics.bodyLine = theme.type.body.lineSpacing(scale);
    metrics.codeLine = codeTextStyle(theme.type).lineSpacing(scale);
    return metrics;
}

int LazyBlockColumn::estimatedHeight(const BlockPlan& plan, int width, const Metrics& metrics) const {
    const double line = metrics.bodyLine;
    const auto lines = [&](double textWidth) {
        return wrappedLines(plan.text, textWidth, metrics.charWidth);
    };
    switch (plan.kind) {
        case BlockViewKind::heading:
            // Heading text is taken as 1.4 times body size, so fewer characters fit and lines are
            // taller. At width 700 with 10 per character, 50 fit; 80 characters take 2 lines, and
            // with a body line of 20 that is 56 + 20 = 76 plus the space below.
            return int(std::lround(lines(width / 1.4) * line * 1.4 + line + kHeadingSpaceBelow));
        case BlockViewKind::paragraph:
            return int(std::lround(lines(width) * line + kParagraphSpaceBelow));
        case BlockViewKind::bullet:
        case BlockViewKind::numbered:
        case BlockViewKind::task: {
            // An item with indent 0 is still set in by one step.
            const double inset = (plan.indent + 1) * kListIndentStep + kListMarkerGap;
            return int(std::lround(lines(std::max(1.0, width - inset)) * line + kListSpaceBelow));
        }
        case BlockViewKind::quote:
            return int(std::lround(lines(std::max(1.0, width - kQuoteBarWidth - kQuoteBarGap)) * line +
                                   kQuoteSpaceBelow));
        case BlockViewKind::code:
            // Code is not wrapped, so the width plays no part: two line breaks make three lines.
            return int(std::lround((plan.text.count(QLatin1Char('\n')) + 1) * metrics.codeLine +
                                   2 * kCodeInset + kCodeSpaceAbove + kCodeSpaceBelow +
                                   (plan.label.isEmpty() ? 0 : line)));
        case BlockViewKind::divider:
            return int(std::lround(kDividerHeight + 2 * kDividerSpace));
    }
    return int(line);
}

// The view comes first because its content can change after a height was noted. A noted height
// holds for exactly its own width, and the estimate is the last resort.
int LazyBlockColumn::heightAt(const Slot& slot, int width, const Metrics& metrics) const {
    if (slot.view) return measuredHeight(slot.view, width);
    if (slot.knownWidth == width) return slot.knownHeight;
    return estimatedHeight(slot.plan, width, metrics);
}

int LazyBlockColumn::heightForWidth(int width) const {
    if (width == this->width() && !_tops.isEmpty()) return _tops.back();
    // Another width is summed up without storing anything, so a layout can try widths while _tops
    // keeps describing the current one.
    const Metrics measures = metrics();
    int total = 0;
    for (const Slot& slot : _slots) total += heightAt(slot, width, measures);
    return total;
}

QSize LazyBlockColumn::sizeHint() const {
    return {width() > 0 ? width() : 0, _tops.isEmpty() ? 0 : _tops.back()};
}

QSize LazyBlockColumn::minimumSizeHint() const {
    return {0, 0};
}

// Heights of 30, 50 and 20 give the tops 0, 30, 80 and the total 100 at the end, so a slot's
// height is the next entry minus its own.
void LazyBlockColumn::remeasure() {
    const int width = std::max(1, this->width());
    const Metrics measures = metrics();
    _tops.resize(_slots.size() + 1);
    int top = 0;
    for (qsizetype i = 0; i < _slots.size(); ++i) {
        Slot& slot = _slots[i];
        _tops[i] = top;
        const int height = heightAt(slot, width, measures);
        if (slot.view) {
            // Noted so that a later column can take the height over in adoptHeights().
            slot.knownWidth = width;
            slot.knownHeight = height;
        }
        top += height;
    }
    _tops.back() = top;
}

int LazyBlockColumn::slotAt(int y) const {
    if (_slots.isEmpty()) return -1;
    // Finds the last slot that starts at or above y. With tops 0, 30, 80 and a total of 100, y 30
    // gives slot 1; y 500 is clamped to slot 2 and y -5 to slot 0.
    const auto after = std::upper_bound(_tops.begin(), _tops.end() - 1, y);
    return int(std::clamp<qsizetype>(after - _tops.begin() - 1, 0, _slots.size() - 1));
}

// Call this only for a slot without a view, or its index would stand in _built twice. The view
// gets its position later from placeViews(), once the heights are known.
void LazyBlockColumn::build(int index) {
    Slot& slot = _slots[index];
    slot.view = buildNoteBlockView(slot.plan, _onToggleTask, _opener, this);
    slot.text = selectableIn(slot.view);
    _built.append(index);
}

QRect LazyBlockColumn::visibleArea() const {
    // Without a scroll area the column's own rectangle counts as visible.
    if (!_scroll) return rect();
    QWidget* viewport = _scroll->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

void LazyBlockColumn::revealVisible() {
    // A call that comes in while views are being built returns at once; the running loop reads the
    // visible area anew in each round.
    if (_revealing || _slots.isEmpty() || width() <= 0) return;
    _revealing = true;
    const int totalBefore = _tops.back();
    // What is at the top of the view stays there while blocks above it get their real heights.
    const int viewTop = visibleArea().top();
    const int anchor = slotAt(viewTop);
    const int anchorOffset = viewTop - _tops[anchor];
    bool builtAny = false;
    // Built views may turn out shorter than their estimates and bring more blocks into reach.
    for (bool builtNow = true; builtNow;) {
        builtNow = false;
        const QRect visible = visibleArea();
        const int first = slotAt(visible.top() - kBuildMargin);
        const int last = slotAt(visible.bottom() + kBuildMargin);
        for (int i = first; i <= last; ++i) {
            if (_slots[i].view) continue;
            build(i);
            builtNow = true;
        }
        // Real heights move the tops, so the range is worked out again. Another round needs a
        // newly built slot, so the loop ends at the latest when each slot has its view.
        if (builtNow) remeasure();
        builtAny = builtAny || builtNow;
    }
    _revealing = false;
    if (!builtAny) return;
    placeViews();
    if (_tops.back() != totalBefore) updateGeometry();
    // With the column's top at or below the top of the view, nothing above has pushed the content,
    // so there is no shift.
    if (_scroll && viewTop > 0) {
        // If the view starts at 500 in a slot whose top is 480, the offset is 20. When the blocks
        // above grow by 60, the top becomes 540 and the shift is 540 + 20 - 500 = 60. It is added
        // because an earlier shift may still be waiting.
        _pendingShift += _tops[anchor] + anchorOffset - viewTop;
        applyPendingShift();
    }
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* area = qobject_cast<TextSelectionArea*>(ancestor)) {
            area->paintNewViews();
            break;
        }
}

void LazyBlockColumn::applyPendingShift() {
    if (!_scroll || _pendingShift == 0) return;
    QScrollBar* bar = _scroll->verticalScrollBar();
    // With the bar at its maximum of 500 and a shift of 60, the target is 560. It is kept until
    // the column has its new height and the range has grown.
    const int target = bar->value() + _pendingShift;
    // Beyond the range while this column still waits for its new height: the range that height
    // brings comes next.
    if ((target > bar->maximum() || target < bar->minimum()) && height() != _tops.back()) return;
    // Cleared before the bar moves: setValue() signals the change, which leads back through
    // revealVisible() and could apply the shift again.
    _pendingShift = 0;
    bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
}

void LazyBlockColumn::placeViews() {
    const int width = this->width();
    for (const int index : std::as_const(_built)) {
        QWidget* view = _slots[index].view;
        view->setGeometry(0, _tops[index], width, _tops[index + 1] - _tops[index]);
        // A child made under a parent that is already visible stays hidden until it is shown.
        if (view->isHidden()) view->show();
    }
}

bool LazyBlockColumn::event(QEvent* event) {
    // A built view asked for another height (new text, a new theme or text size).
    if (event->type() == QEvent::LayoutRequest) {
        const int totalBefore = _tops.back();
        remeasure();
        placeViews();
        if (_tops.back() != totalBefore) updateGeometry();
        revealVisible();
        // The column has no layout object, so the request has been fully answered here.
        return true;
    }
    return QWidget::event(event);
}

void LazyBlockColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int totalBefore = _tops.back();
    // Noted heights of the old width no longer match, so slots without a view go back to
    // estimates.
    remeasure();
    placeViews();
    if (_tops.back() != totalBefore) updateGeometry();
    revealVisible();
}

// The index counts selectable blocks, not slots. A block without a view gives the text of its
// plan, so its text can be read before it is built.
QString LazyBlockColumn::selectableTextAt(int index) const {
    const Slot& slot = _slots[_selectable[index]];
    if (slot.text) return slot.text->selectableText();
    return selectableTextOf(slot.plan).value_or(QString());
}

// Null as long as the block has no view, so callers have to check.
SelectableText* LazyBlockColumn::selectableViewAt(int index) const {
    return _slots[_selectable[index]].text;
}

// Taken from _tops, so a block without a view has a frame too, though its height may be an
// estimate that changes once it is built.
QRect LazyBlockColumn::selectableFrameAt(int index) const {
    const int slot = _selectable[index];
    return QRect(0, _tops[slot], width(), _tops[slot + 1] - _tops[slot]);
}

}  // namespace vellis
