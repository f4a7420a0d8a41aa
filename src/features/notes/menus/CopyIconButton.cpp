#include "features/notes/menus/CopyIconButton.h"

#include "features/notes/reading/HeaderButton.h"
#include "ui/theme/VellisIcons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStackedLayout>

namespace vellis {

CopyIconButton::CopyIconButton(QString text, TimerFactory& timers, QWidget* parent)
    : QWidget(parent), _text(std::move(text)), _timers(timers) {
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    _copy = new HeaderButton(VellisIcons::copy(), QStringLiteral("Copy"), this);
    _copy->setObjectName(QStringLiteral("copy"));
    _done = new HeaderButton(VellisIcons::check(), QStringLiteral("Copied"), this);
    _done->setObjectName(QStringLiteral("copied"));
    stack->addWidget(_copy);
    stack->addWidget(_done);
    connect(_copy, &QAbstractButton::clicked, this, &CopyIconButton::copy);
    connect(_done, &QAbstractButton::clicked, this, &CopyIconButton::copy);
}

void CopyIconButton::copy() {
    QGuiApplication::clipboard()->setText(_text);
    setCopied(true);
    if (_reset) _reset->cancel();
    _reset = _timers.singleShot(copiedMs, [this] { setCopied(false); });
}

void CopyIconButton::setCopied(bool copied) {
    _copied = copied;
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(copied ? _done : _copy);
}

}  // namespace vellis
