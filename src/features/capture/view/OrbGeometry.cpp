/*
 * Computes the sizes and opacities of a glowing orb with rings, then paints them. orbGeometry()
 * does all the blending without a painter, and paintOrb() draws the numbers it is given. Most
 * values blend an idle form, driven by the wave, with an active form, driven by the levels; mix is
 * the weight between them.
 */
#include "features/capture/view/OrbGeometry.h"

#include "ui/theme/VellisColors.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vellis {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

constexpr double kSquarePerSize = 228.0 / 128.0;
constexpr double kRingVisibleFrom = 0.005;
// Ring tables, innermost first. Offsets are in units of size / 128. The outermost ring has no idle
// opacity, so it appears only once mix rises above 0.
constexpr std::array<double, 3> kRingOffset{22, 44, 66};
constexpr std::array<double, 3> kIdleOpacity{0.30, 0.15, 0};
constexpr std::array<double, 3> kIdleWave{0.35, 0.20, 0};
constexpr std::array<double, 3> kBaseOpacity{0.22, 0.13, 0.06};
constexpr std::array<double, 3> kGainOpacity{0.42, 0.30, 0.20};
constexpr int kGlowStops = 24;

}  // namespace

OrbGeometry orbGeometry(const OrbInputs& in) {
    const double w = in.wave;
    const double m = in.mix;
    const double level = in.level;
    const double radius = in.size / 2;
    const double unit = in.size / 128;

    OrbGeometry g;
    g.side = in.size * kSquarePerSize;
    // At size 128, idle with wave 0.5 gives 64 x 1.01 = 64.64; fully active at level 1 it gives 64
    // x 1.04 = 66.56.
    g.coreRadius = radius * lerp(lerp(0.96, 1.06, w), 0.97 + 0.07 * level, m);
    g.glowRadius = g.coreRadius * lerp(1.18, 1.18 + 0.10 * level, m);
    g.glowOpacity = lerp(0.28 + 0.14 * w, 0.20 + 0.14 * level, m);
    g.glowSigma = 30 * unit;
    for (int i = 0; i < 3; ++i) {
        // Each ring follows a later echo of the level, so a loud moment travels outwards.
        const double d = in.delayed[size_t(i)];
        const double idle = kIdleOpacity[size_t(i)] + kIdleWave[size_t(i)] * w;
        const double active = kBaseOpacity[size_t(i)] + kGainOpacity[size_t(i)] * d;
        const double opacity = std::clamp(lerp(idle, active, m), 0.0, 1.0);
        // Skipped rings leave no gap in the list, so a ring's place there can differ from its
        // number; that is why the number is stored.
        if (opacity < kRingVisibleFrom) continue;
        g.rings.append(
            {i, (radius + kRingOffset[size_t(i)] * unit) * lerp(lerp(0.94, 1.06, w), 0.97 + 0.12 * d, m),
             opacity, lerp(1, 1 + 0.7 * d, m)});
    }
    return g;
}

void paintOrb(QPainter& painter, const OrbGeometry& g, const QColor& accent, const QColor& surface) {
    // Restored at the end, so the caller's pen, brush and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(g.side / 2, g.side / 2);

    // A disc blurred with a normal blur: its alpha falls off as the normal distribution's tail
    // across the rim, drawn as a radial gradient rather than blurring pixels every frame.
    const double reach = g.glowRadius + 3 * g.glowSigma;
    QRadialGradient glow(centre, reach);
    for (int k = 0; k <= kGlowStops; ++k) {
        const double at = double(k) / kGlowStops;
        const double distance = at * reach;
        // Half the strength at the rim, where distance equals glowRadius, and about 0.001 at the
        // outer end, three sigmas further, so the cut-off there is not visible.
        const double cover = 0.5 * std::erfc((distance - g.glowRadius) / (g.glowSigma * std::sqrt(2.0)));
        glow.setColorAt(at, withAlpha(accent, accent.alphaF() * g.glowOpacity * cover));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, reach, reach);

    painter.setBrush(Qt::NoBrush);
    for (const OrbRing& ring : g.rings) {
        painter.setPen(QPen(withAlpha(accent, ring.opacity), ring.strokeWidth));
        painter.drawEllipse(centre, ring.radius, ring.radius);
    }

    const double r = g.coreRadius;
    // Centred a little above the middle of the core's bounding square, reaching half its side.
    QRadialGradient core(QPointF(centre.x(), centre.y() - 0.16 * r), r);
    // Light near the top, plain accent at 42 % of the way, tinted towards the surface at the edge.
    // The lower rim lies 1.16 r from the gradient's centre; beyond r the last colour simply
    // continues.
    core.setColorAt(0, lerpColor(accent, Qt::white, 0.55));
    core.setColorAt(0.42, accent);
    core.setColorAt(1, lerpColor(accent, surface, 0.4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(core);
    painter.drawEllipse(centre, r, r);
    painter.restore();
}

}  // namespace vellis
