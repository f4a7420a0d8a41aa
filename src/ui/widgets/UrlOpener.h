#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace vellis {

// Opens web addresses in the default browser. Views that open links take one, so tests record
// the addresses instead of starting a browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the platform accepted the address.
    virtual bool open(const QUrl& url) = 0;

    // The platform's opener.
    static std::shared_ptr<UrlOpener> system();
};

// Opens a link of note text: the address is parsed leniently and opened when it parses. A link
// that cannot be parsed or opened does nothing and shows nothing.
void openInlineLink(const QString& address, UrlOpener& opener);

}  // namespace vellis
