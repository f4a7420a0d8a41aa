#pragma once

#include "ui/widgets/InlineRich.h"
#include "ui/widgets/dropcap/DropCapText.h"

#include <QWidget>

#include <memory>

namespace vellis {

// A paragraph of a note: inline-marked text in `body` `ink`, with the paragraph space below.
class ParagraphBlock : public QWidget {
    Q_OBJECT
public:
    ParagraphBlock(const QString& text, std::shared_ptr<UrlOpener> opener, QWidget* parent = nullptr);

    InlineRich* textView() const { return _text; }

private:
    void applyTheme();

    InlineRich* _text;
};

// The first paragraph of a prose note: its first character as a drop cap, in `body` `ink`, with the
// paragraph space below. Text with inline marks keeps them and its links.
class DropCapBlock : public QWidget {
    Q_OBJECT
public:
    DropCapBlock(const QString& text, std::shared_ptr<UrlOpener> opener, QWidget* parent = nullptr);

    DropCapText* textView() const { return _text; }

private:
    void applyTheme();

    DropCapText* _text;
};

// The first paragraph of a note shown with a drop cap; this is the one place that chooses it.
QWidget* makeDropCapParagraph(const QString& text, std::shared_ptr<UrlOpener> opener, QWidget* parent);

}  // namespace vellis
