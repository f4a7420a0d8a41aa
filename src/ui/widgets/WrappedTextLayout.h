#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace vellis {

// `text` wrapped at word boundaries (or anywhere) to `width`, every line `lineSpacing` high with
// its baseline where a plain paragraph of `font` puts it, whatever the runs' sizes.
std::unique_ptr<QTextLayout> wrappedTextLayout(const QString& text, const QFont& font, double lineSpacing,
                                               double width,
                                               const QList<QTextLayout::FormatRange>& formats = {});

}  // namespace vellis
