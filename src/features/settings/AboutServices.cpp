#include "features/settings/AboutServices.h"

#include "base/framework/VellisError.h"
#include "features/shell/update/UpdateNudgeController.h"

#include <QCoreApplication>

namespace vellis {

QCoro::Task<BundleInfo> readBundleInfo() {
    // Start-up sets the version from the build; an empty one was never read.
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) throw VellisError(QStringLiteral("the bundle's version is not known"));
    co_return BundleInfo{version, QStringLiteral(VELLIS_CLIENT_BUILD)};
}

QUrl websiteFaqUrl() {
    QUrl url(QStringLiteral(VELLIS_WEBSITE_URL));
    QString path = url.path();
    if (path.endsWith(u'/')) path.chop(1);
    url.setPath(path + QStringLiteral("/vellis/faq"));
    return url;
}

const Provider<AboutServices> aboutServicesProvider{"aboutServices", [](Ref&) {
                                                        auto services = std::make_shared<AboutServices>();
                                                        services->websiteReroute = websiteRerouteInstall;
                                                        services->links = UrlOpener::system();
                                                        return services;
                                                    }};

}  // namespace vellis
