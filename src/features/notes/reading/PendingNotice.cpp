#include "features/notes/reading/PendingNotice.h"

#include "features/notes/reading/HeaderButton.h"
#include "features/notes/reading/ReadingTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/note/SelectablePlainText.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

PendingNotice::PendingNotice(Kind kind, std::function<void()> onAction, QWidget* parent)
    : QWidget(parent), _kind(kind), _onAction(std::move(onAction)) {
    const VellisTheme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    const int pad = int(theme.space.lg);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(int(theme.space.xs));
    column->addWidget(new SelectablePlainText(QString::fromUtf8(readingtexts::notFinished),
                                              theme.type.uiStrong, theme.colors.ink, this));
    _message = new SelectablePlainText(QString(), theme.type.bodySmall, theme.colors.muted, this);
    column->addWidget(_message);
    setKind(kind);
}

QString PendingNotice::message() const {
    return _message->text();
}

HeaderButton* PendingNotice::actionButton() const {
    return _action;
}

void PendingNotice::setKind(Kind kind) {
    _kind = kind;
    const char* message = kind == Kind::finishFromTranscript ? readingtexts::shapingUnfinished
                          : kind == Kind::generateFromAudio  ? readingtexts::notGenerated
                                                             : readingtexts::noSavedAudio;
    _message->setText(QString::fromUtf8(message));
    delete _action;
    _action = nullptr;
    if (kind == Kind::noSavedAudio) return;
    const char* label =
        kind == Kind::finishFromTranscript ? readingtexts::finishNote : readingtexts::generateFromAudio;
    _action = new HeaderButton(VellisIcons::play(), QString::fromUtf8(label), this);
    connect(_action, &QAbstractButton::clicked, this, [this] {
        if (_onAction) _onAction();
    });
    static_cast<QVBoxLayout*>(layout())->addWidget(_action, 0, Qt::AlignLeft);
}

void PendingNotice::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.colors.hairline, 1));
    painter.setBrush(theme.colors.accentSoft);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.space.radius,
                            theme.space.radius);
}

}  // namespace vellis
