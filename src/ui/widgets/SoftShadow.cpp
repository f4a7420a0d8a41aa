#include "ui/widgets/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace vellis {

namespace {

// Three box blurs approximate a Gaussian; only the alpha channel carries the shape.
void boxBlurAlpha(std::vector<float>& alpha, int width, int height, int radius) {
    if (radius <= 0) return;
    std::vector<float> line(std::max(width, height));
    const float scale = 1.0f / float(2 * radius + 1);
    auto blurLine = [&](int count, auto get, auto set) {
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += get(std::clamp(i, 0, count - 1));
        for (int i = 0; i < count; ++i) {
            line[i] = sum * scale;
            sum += get(std::min(i + radius + 1, count - 1)) - get(std::max(i - radius, 0));
        }
        for (int i = 0; i < count; ++i) set(i, line[i]);
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            blurLine(
                width, [&](int x) { return alpha[y * width + x]; },
                [&](int x, float v) { alpha[y * width + x] = v; });
        for (int x = 0; x < width; ++x)
            blurLine(
                height, [&](int y) { return alpha[y * width + x]; },
                [&](int y, float v) { alpha[y * width + x] = v; });
    }
}

QImage shadowImage(QSize size, double radius, const QColor& color, int pad) {
    const int width = size.width() + 2 * pad;
    const int height = size.height() + 2 * pad;
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), radius, radius);
    }
    std::vector<float> alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) alpha[y * width + x] = row[x] / 255.0f;
    }
    boxBlurAlpha(alpha, width, height, std::max(1, pad / 3));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = int(std::lround(alpha[y * width + x] * color.alpha()));
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    return image;
}

}  // namespace

void paintSoftShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur,
                     QPointF offset) {
    if (rect.isEmpty() || color.alpha() == 0) return;
    const QSize size = rect.size().toSize();
    const int pad = int(std::ceil(blur));
    const QString key = QStringLiteral("vellis-shadow:%1x%2:%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(color.rgba())
                            .arg(pad);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(shadowImage(size, radius, color, pad));
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(rect.topLeft() + offset - QPointF(pad, pad), pixmap);
}

}  // namespace vellis
