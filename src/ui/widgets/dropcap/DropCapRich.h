#pragma once

#include "ui/theme/VellisTheme.h"
#include "ui/widgets/UrlOpener.h"
#include "ui/widgets/dropcap/DropCapText.h"

#include <memory>

namespace vellis {

// A drop-cap paragraph whose text holds inline marks: bold, italic, code and links keep their
// looks, and a link opens through the opener. Every build makes new link handlers and drops
// those of the previous one.
class DropCapRich : public DropCapText {
    Q_OBJECT
public:
    DropCapRich(const QString& text, const TextStyle& style, const QColor& color,
                std::shared_ptr<UrlOpener> opener = UrlOpener::system(), QWidget* parent = nullptr);

    void setText(const QString& text);
    void setLook(const TextStyle& style, const QColor& color) override;

private:
    void rebuild();

    QString _markup;
    TextStyle _style;
    QColor _color;
    std::shared_ptr<UrlOpener> _opener;
};

// The spans of marked-up paragraph text in the theme's looks; each link span opens its address.
QList<DropCapSpan> inlineDropCapSpans(const QString& text, const TextStyle& style, const QColor& color,
                                      const VellisTheme& theme, const std::shared_ptr<UrlOpener>& opener);

}  // namespace vellis
