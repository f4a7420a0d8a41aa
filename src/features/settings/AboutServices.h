#pragma once

#include "base/framework/Provider.h"
#include "ui/widgets/UrlOpener.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// The version and build number the bundle reports.
struct BundleInfo {
    QString version;
    QString buildNumber;
};

// This bundle's information; throws when the version cannot be read.
QCoro::Task<BundleInfo> readBundleInfo();

// The website's questions page, on the host this build was configured with.
QUrl websiteFaqUrl();

// What the About page asks of the installation and the system; tests replace them.
struct AboutServices {
    std::function<QCoro::Task<BundleInfo>()> readBundle = readBundleInfo;
    std::function<QCoro::Task<bool>()> websiteReroute;
    std::shared_ptr<UrlOpener> links;
};

extern const Provider<AboutServices> aboutServicesProvider;

}  // namespace vellis
