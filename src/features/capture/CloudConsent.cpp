#include "features/capture/CloudConsent.h"

#include "features/capture/CaptureTexts.h"
#include "ui/widgets/Dialogs.h"

namespace vellis {

bool cloudConsented(PreferencesStore& store) {
    return store.value(prefs::cloudConsented).toBool();
}

void setCloudConsented(PreferencesStore& store) {
    store.set(prefs::cloudConsented, true);
}

bool cloudOfferShown(PreferencesStore& store) {
    return store.value(prefs::cloudOfferShown).toBool();
}

void setCloudOfferShown(PreferencesStore& store) {
    store.set(prefs::cloudOfferShown, true);
}

QCoro::Task<bool> ensureCloudConsent(QWidget* context, std::shared_ptr<PreferencesStore> store) {
    if (cloudConsented(*store)) co_return true;
    const std::optional<bool> answer = co_await showConfirmDialog(
        context, capturetexts::cloudConsentTitle, capturetexts::cloudConsentMessage,
        capturetexts::cloudConsentConfirm, kittexts::cancel, false);
    if (answer != true) co_return false;
    setCloudConsented(*store);
    co_return true;
}

QCoro::Task<bool> offerCloudProcessing(QWidget* context) {
    const std::optional<bool> answer =
        co_await showConfirmDialog(context, capturetexts::cloudOfferTitle, capturetexts::cloudOfferMessage,
                                   capturetexts::cloudOfferConfirm, kittexts::cancel, false);
    co_return answer == true;
}

}  // namespace vellis
