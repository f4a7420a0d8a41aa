#include "ui/widgets/VellisSegmented.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/widgets/SoftShadow.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vellis {

namespace {

constexpr double kTrackRadius = 13;
constexpr double kPillRadius = 10;
constexpr double kTrackInset = kTrackRadius - kPillRadius;  // keeps the two radii concentric
constexpr int kSegmentHeight = 30;
constexpr double kLabelSize = 12.5;
constexpr double kIconSize = 18;
constexpr int kGlideMs = 220;
constexpr double kPillShadowAlpha = 0.1;
constexpr double kPillShadowBlur = 12;
constexpr double kPillShadowDrop = 4;
constexpr double kDisabledOpacity = 0.5;

}  // namespace

// An invisible button over one segment: it carries the segment's name and selected state for
// assistive technology and takes its taps.
class VellisSegmented::Segment : public QAbstractButton {
public:
    Segment(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    void nextCheckState() override {}  // the owner decides the selection
};

VellisSegmented::VellisSegmented(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _pillIndex(_options.selected) {
    setAttribute(Qt::WA_TranslucentBackground);
    for (int i = 0; i < _options.labels.size(); ++i) {
        auto* segment = new Segment(_options.labels[i], this);
        segment->setChecked(i == _options.selected);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { tapped(i); });
        _segments.append(segment);
    }
    _pill = new QVariantAnimation(this);
    _pill->setDuration(kGlideMs);
    _pill->setEasingCurve(Theme::of(this).motion.curve());
    connect(_pill, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _pillIndex = value.toDouble();
        update();
    });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
    setFixedHeight(sizeHint().height());
}

void VellisSegmented::tapped(int index) {
    if (!_options.enabled) {
        if (_options.onDisabledTap) _options.onDisabledTap();
        return;
    }
    if (_options.onChanged) _options.onChanged(index);
}

void VellisSegmented::setSelected(int index) {
    if (index == _options.selected) return;
    _options.selected = index;
    for (int i = 0; i < _segments.size(); ++i) _segments[i]->setChecked(i == index);
    _pill->stop();
    _pill->setStartValue(_pillIndex);
    _pill->setEndValue(double(index));
    _pill->start();
}

void VellisSegmented::setControlEnabled(bool enabled) {
    _options.enabled = enabled;
    update();
}

double VellisSegmented::segmentContentWidth(int index) const {
    const VellisTheme theme = Theme::of(this);
    const QFontMetricsF metrics(theme.type.uiStrong.withSize(kLabelSize).font(Theme::instance().textScale()));
    if (!hasIcons()) return metrics.horizontalAdvance(_options.labels[index]);
    double width = kIconSize;
    if (_options.showLabels)
        width += theme.space.xs + theme.space.xs + metrics.horizontalAdvance(_options.labels[index]);
    return width;
}

QSize VellisSegmented::sizeHint() const {
    const VellisTheme theme = Theme::of(this);
    double widest = 0;
    for (int i = 0; i < _options.labels.size(); ++i) widest = qMax(widest, segmentContentWidth(i));
    const double segment = widest + 2 * theme.space.md;
    return {int(std::ceil(segment * _options.labels.size() + 2 * kTrackInset)),
            int(kSegmentHeight + 2 * kTrackInset)};
}

QList<QRectF> VellisSegmented::segmentRects() const {
    QList<QRectF> rects;
    const int count = int(_options.labels.size());
    if (count == 0) return rects;
    const double segment = (width() - 2 * kTrackInset) / count;
    for (int i = 0; i < count; ++i)
        rects.append(QRectF(kTrackInset + i * segment, kTrackInset, segment, height() - 2 * kTrackInset));
    return rects;
}

void VellisSegmented::resizeEvent(QResizeEvent* event) {
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < _segments.size(); ++i) _segments[i]->setGeometry(rects[i].toAlignedRect());
    QWidget::resizeEvent(event);
}

void VellisSegmented::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!_options.enabled) painter.setOpacity(kDisabledOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.accentSoft);
    painter.drawRoundedRect(rect(), kTrackRadius, kTrackRadius);

    const QList<QRectF> rects = segmentRects();
    if (rects.isEmpty()) return;
    const double segment = rects.first().width();
    const QRectF pill(kTrackInset + _pillIndex * segment, kTrackInset, segment, height() - 2 * kTrackInset);
    paintSoftShadow(painter, pill, kPillRadius, withAlpha(theme.colors.ink, kPillShadowAlpha),
                    kPillShadowBlur, QPointF(0, kPillShadowDrop));
    painter.setBrush(theme.colors.surface);
    painter.drawRoundedRect(pill, kPillRadius, kPillRadius);

    const QFont font = theme.type.uiStrong.withSize(kLabelSize).font(Theme::instance().textScale());
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (int i = 0; i < rects.size(); ++i) {
        const QColor content = i == _options.selected ? theme.colors.ink : theme.colors.muted;
        const QRectF box = rects[i];
        double left = box.center().x() - segmentContentWidth(i) / 2;
        if (hasIcons() && i < _options.icons.size()) {
            painter.drawImage(QPointF(left, box.center().y() - kIconSize / 2),
                              renderVellisIcon(_options.icons[i], kIconSize, content, devicePixelRatioF()));
            if (!_options.showLabels) continue;
            left += kIconSize + 2 * theme.space.xs;
        }
        painter.setPen(content);
        painter.drawText(
            QRectF(left, box.top(), metrics.horizontalAdvance(_options.labels[i]) + 1, box.height()),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, _options.labels[i]);
    }
}

}  // namespace vellis
