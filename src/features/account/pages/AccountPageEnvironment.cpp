#include "features/account/pages/AccountPageEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vellis {

QCoro::Task<> AccountPageEnvironment::copyToSystemClipboard(QString text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    co_return;
}

}  // namespace vellis
