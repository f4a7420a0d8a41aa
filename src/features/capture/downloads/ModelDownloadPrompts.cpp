#include "features/capture/downloads/ModelDownloadPrompts.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadTexts.h"
#include "features/capture/providers/ModelProviders.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/VellisHost.h"

namespace vellis {
namespace {

constexpr int promptMaxWidth = 460;

// The download dialog: true for "Download", false for "Not now", none when dismissed.
QCoro::Task<std::optional<bool>> askToDownload(QWidget* context, QString title, QString body) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    auto* frame = new DialogFrame(title, window);
    frame->setMaxWidth(promptMaxWidth);
    frame->addMessage(body);
    auto* later = frame->addSecondaryAction(downloadtext::notNow);
    later->setObjectName(QStringLiteral("dialog-cancel"));
    auto* download = frame->addPrimaryAction(downloadtext::download, Theme::of(window).colors.accent);
    download->setObjectName(QStringLiteral("dialog-confirm"));
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    QObject::connect(later, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(download, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(true); });
    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toBool();
}

}  // namespace

QCoro::Task<> showModelDownloadPrompt(QWidget* context, ProviderContainer& container) {
    const QString size = firstRunDownloadSize(*container.read(effectiveLlmProvider));
    // Read before the dialog waits: the container outlives every dialog, the caller's widget may not.
    const std::shared_ptr<ModelDownloadController> controller =
        container.read(modelDownloadControllerProvider);
    const std::optional<bool> answer =
        co_await askToDownload(context, downloadtext::setupTitle,
                               downloadtext::setupBodyBefore + size + downloadtext::setupBodyAfter);
    if (!answer) co_return;
    if (*answer)
        runDetached(controller->download());
    else
        showVellisToast(downloadtext::laterToast);
}

QCoro::Task<std::optional<bool>> showAsrModelDownloadPrompt(QWidget* context, QString title, QString body) {
    co_return co_await askToDownload(context, std::move(title), std::move(body));
}

QCoro::Task<> confirmCancelModelDownload(QWidget* context,
                                         std::shared_ptr<ModelDownloadController> controller) {
    const std::optional<bool> confirmed =
        co_await showConfirmDialog(context, downloadtext::stopTitle, downloadtext::stopMessage,
                                   downloadtext::stopConfirm, downloadtext::stopCancel, false);
    if (confirmed == true) controller->cancelLanguageDownload();
}

}  // namespace vellis
