#include "features/shell/update/UpdateNudgeController.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/sync/InstallInfo.h"
#include "ui/widgets/Toast.h"

#include <QDesktopServices>
#include <QPointer>

namespace vellis {
namespace {

constexpr int announceMs = 8000;

}  // namespace

QCoro::Task<bool> websiteRerouteInstall() {
    const bool governed = co_await storeGovernedInstall();
    co_return !governed;
}

std::optional<qint64> lastOfferedUpdateBuild(PreferencesStore& store) {
    const QVariant stored = store.value(prefs::updateOfferedBuild);
    if (stored.isNull()) return std::nullopt;
    return stored.toLongLong();
}

void setLastOfferedUpdateBuild(PreferencesStore& store, qint64 build) {
    store.set(prefs::updateOfferedBuild, build);
}

QUrl websiteDownloadUrl() {
    QUrl url(QStringLiteral(VELLIS_WEBSITE_URL));
    QString path = url.path();
    if (path.endsWith(u'/')) path.chop(1);
    url.setPath(path + QStringLiteral("/vellis"));
    url.setFragment(QStringLiteral("download"));
    return url;
}

void showWebsiteUpdateToast(const UpdateResult& result) {
    const QString message = result.version ? QStringLiteral("Vellis %1 is available.").arg(*result.version)
                                           : QStringLiteral("A newer version of Vellis is available.");
    showVellisToast(
        message,
        ToastAction{QStringLiteral("Download"), [] { QDesktopServices::openUrl(websiteDownloadUrl()); }},
        announceMs);
}

UpdateNudgeController::UpdateNudgeController(std::shared_ptr<UpdateService> service,
                                             std::shared_ptr<PreferencesStore> store, UpdateNudgeSeams seams)
    : _service(std::move(service)), _store(std::move(store)), _seams(std::move(seams)) {}

QCoro::Task<std::optional<UpdateResult>> UpdateNudgeController::askFeed() {
    QPointer<UpdateNudgeController> self(this);
    const bool reroute = co_await _seams.reroute();
    if (!self || !reroute) co_return std::nullopt;
    // The service outlives this controller while its request runs.
    const std::shared_ptr<UpdateService> service = _service;
    const UpdateResult result = co_await service->check();
    if (!self) co_return std::nullopt;
    co_return result;
}

QCoro::Task<> UpdateNudgeController::checkOnLaunch() {
    const std::optional<UpdateResult> answer = co_await askFeed();
    if (!answer) co_return;
    const UpdateResult& result = *answer;
    if (result.state != UpdateState::available) {
        setState({result, false});
        co_return;
    }
    const qint64 offered = result.build.value_or(0);
    if (lastOfferedUpdateBuild(*_store) == offered) {
        setState({result, true});
        co_return;
    }
    setLastOfferedUpdateBuild(*_store, offered);
    setState({result, false});
    _seams.announce(result);
}

QCoro::Task<> UpdateNudgeController::recheck() {
    const std::optional<UpdateResult> answer = co_await askFeed();
    if (!answer) co_return;
    setState({*answer, state().showHint && answer->state == UpdateState::available});
}

const Provider<UpdateService> updateServiceProvider{
    "updateService", [](Ref&) {
        return std::make_shared<UpdateService>(releaseFeedUrl(ModelHost::builtIn().baseUrl()),
                                               normalizedBuildOf(QStringLiteral(VELLIS_CLIENT_BUILD)));
    }};

const Provider<UpdateNudgeController> updateNudgeControllerProvider{
    "updateNudgeController", [](Ref& ref) {
        return std::make_shared<UpdateNudgeController>(ref.read(updateServiceProvider),
                                                       ref.read(preferencesStoreProvider));
    }};

}  // namespace vellis
