#include "ui/widgets/UrlOpener.h"

#include <QDesktopServices>

namespace vellis {

namespace {

class SystemUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

}  // namespace

std::shared_ptr<UrlOpener> UrlOpener::system() {
    static const auto opener = std::make_shared<SystemUrlOpener>();
    return opener;
}

void openInlineLink(const QString& address, UrlOpener& opener) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid()) return;
    opener.open(url);
}

}  // namespace vellis
