#include "ui/widgets/dropcap/DropCapLayout.h"

#include "ui/widgets/dropcap/SpacedTextLayout.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace vellis {

namespace {

// The cap's baseline sits this share of the paragraph's font size above the second line's.
constexpr double kCapLift = 0.18;

bool isTrimmed(QChar c, DropCapParagraph::Form form) {
    return form == DropCapParagraph::Form::Plain ? c.isSpace() : c == QLatin1Char(' ');
}

qsizetype trimmedEnd(const QString& text, qsizetype end, DropCapParagraph::Form form) {
    while (end > 0 && isTrimmed(text[end - 1], form)) --end;
    return end;
}

qsizetype trimmedStart(const QString& text, qsizetype start, DropCapParagraph::Form form) {
    while (start < text.size() && isTrimmed(text[start], form)) ++start;
    return start;
}

// The first whole character: a surrogate pair or a letter with its marks is never cut.
qsizetype firstCharacterLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    return next > 0 ? next : qMin<qsizetype>(1, text.size());
}

}  // namespace

DropCapParagraph DropCapParagraph::plain(const QString& text, const TextStyle& style, const QColor& color) {
    return {Form::Plain, style, color, {DropCapSpan{text, RunLook{style, color, {}, false, {}}, {}}}};
}

DropCapParagraph DropCapParagraph::rich(const TextStyle& style, const QColor& color,
                                        QList<DropCapSpan> spans) {
    return {Form::Rich, style, color, std::move(spans)};
}

QString DropCapParagraph::text() const {
    QString joined;
    for (const DropCapSpan& span : spans) joined += span.text;
    return joined;
}

TextStyle dropCapStyle(const TextStyle& paragraph) {
    TextStyle cap = paragraph;
    const double lineHeight = paragraph.size * paragraph.lineHeight;
    cap.size = (lineHeight + 0.6 * paragraph.size) / 0.6;
    cap.lineHeight = 1.0;
    cap.weight = 500;
    return cap;
}

QList<DropCapSpan> sliceSpans(const QList<DropCapSpan>& spans, qsizetype from, qsizetype to,
                              bool withHandlers) {
    QList<DropCapSpan> pieces;
    qsizetype start = 0;
    for (const DropCapSpan& span : spans) {
        const qsizetype end = start + span.text.size();
        const qsizetype pieceStart = qMax(start, from);
        const qsizetype pieceEnd = qMin(end, to);
        if (pieceStart < pieceEnd) {
            DropCapSpan piece{span.text.mid(pieceStart - start, pieceEnd - pieceStart), span.look, {}};
            if (withHandlers && start >= from) piece.onTap = span.onTap;
            pieces.append(std::move(piece));
        }
        start = end;
    }
    return pieces;
}

SpacedText spacedTextOf(const QList<DropCapSpan>& spans, const TextStyle& base, double textScale) {
    SpacedText laidOut;
    for (const DropCapSpan& span : spans) {
        const int start = int(laidOut.text.size());
        laidOut.text += span.text;
        laidOut.formats.append({start, int(span.text.size()), charFormat(span.look, textScale)});
    }
    laidOut.text = withLineSeparators(laidOut.text);
    laidOut.font = base.font(textScale);
    laidOut.lineSpacing = base.lineSpacing(textScale);
    return laidOut;
}

DropCapGeometry computeDropCap(const DropCapParagraph& paragraph, double width, double textScale) {
    DropCapGeometry geometry;
    geometry.capStyle = dropCapStyle(paragraph.style);
    const QString text = paragraph.text();
    if (text.isEmpty()) return geometry;
    geometry.isEmpty = false;
    // Below a width of 1 the side column has no room at all: the paragraph is set as it is.
    if (!(width >= 1)) return geometry;
    const double available = qMin(width, kWidestLine);
    const auto form = paragraph.form;

    const qsizetype capLength = firstCharacterLength(text);
    geometry.cap = text.left(capLength);
    const QString rest = text.mid(capLength);

    QTextLayout capLayout(geometry.cap, geometry.capStyle.font(textScale));
    QTextOption capOption;
    capOption.setTextDirection(Qt::LeftToRight);
    capOption.setWrapMode(QTextOption::NoWrap);
    capLayout.setTextOption(capOption);
    capLayout.beginLayout();
    QTextLine capLine = capLayout.createLine();
    if (capLine.isValid()) capLine.setLineWidth(kWidestLine);
    capLayout.endLayout();
    ++geometry.layouts;
    geometry.capWidth = capLine.isValid() ? capLine.naturalTextWidth() : 0;
    geometry.capAscent = capLine.isValid() ? capLine.ascent() : capLayout.boundingRect().height();

    geometry.sideWidth = available - geometry.capWidth - kDropCapGap;
    if (geometry.sideWidth < 1) geometry.sideWidth = 1;
    if (geometry.sideWidth > available) geometry.sideWidth = available;

    // Measuring cuts carry no tap handlers.
    auto restOf = [&](qsizetype length) {
        return spacedTextOf(sliceSpans(paragraph.spans, capLength, capLength + length, false),
                            paragraph.style, textScale);
    };
    const SpacedText restText = restOf(rest.size());
    const auto restLayout = restText.layOut(geometry.sideWidth);
    ++geometry.layouts;
    const int restLines = restLayout->lineCount();
    if (restLines < kDropCapLines) return geometry;

    const QTextLine second = restLayout->lineAt(1);
    const double referenceBaseline = second.y() + second.ascent();
    qsizetype split = rest.size();
    if (restLines > kDropCapLines) {
        // The line under the middle of the second line's glyphs.
        const double probeY = referenceBaseline - second.ascent() * 0.5;
        const int index = qBound(0, int(std::floor(probeY / restText.lineSpacing)), restLines - 1);
        const QTextLine holder = restLayout->lineAt(index);
        split = holder.textStart() + holder.textLength();
    }

    for (int tries = 0; tries < kDropCapFitTries && split < rest.size(); ++tries) {
        const qsizetype fitted = trimmedEnd(rest, split, form);
        const auto fit = restOf(fitted).layOut(geometry.sideWidth, kDropCapLines);
        ++geometry.layouts;
        if (fit->lineCount() <= kDropCapLines) break;
        if (split - 2 < 0) break;
        const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), split - 2);
        if (space <= 0) break;
        split = space;
    }

    const qsizetype besideLength = trimmedEnd(rest, split, form);
    const qsizetype belowFrom = trimmedStart(rest, split, form);
    geometry.besideEnd = capLength + besideLength;
    geometry.belowStart = capLength + belowFrom;
    geometry.beside = rest.left(besideLength);
    geometry.below = rest.mid(belowFrom);

    const SpacedText besideText = restOf(besideLength);
    geometry.besideHeight = besideText.layOut(geometry.sideWidth)->lineCount() * besideText.lineSpacing;
    ++geometry.layouts;

    geometry.capTop = referenceBaseline - geometry.capAscent - kCapLift * paragraph.style.size * textScale;
    geometry.hasCap = true;
    return geometry;
}

}  // namespace vellis
