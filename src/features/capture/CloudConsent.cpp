#include "features/capture/CloudConsent.h"

#include "features/capture/CaptureTexts.h"
#include "features/capture/StoredFlag.h"
#include "ui/widgets/Dialogs.h"

namespace vellis {

bool cloudConsented(PreferencesStore& store) {
    return readStoredFlag(store, QString::fromLatin1(cloudConsentedKey), false);
}

void setCloudConsented(PreferencesStore& store) {
    store.writeValue(QString::fromLatin1(cloudConsentedKey), true);
}

bool cloudOfferShown(PreferencesStore& store) {
    return readStoredFlag(store, QString::fromLatin1(cloudOfferShownKey), true);
}

void setCloudOfferShown(PreferencesStore& store) {
    store.writeValue(QString::fromLatin1(cloudOfferShownKey), true);
}

QCoro::Task<bool> ensureCloudConsent(QWidget* context, std::shared_ptr<PreferencesStore> store) {
    if (cloudConsented(*store)) co_return true;
    const std::optional<bool> answer =
        co_await showConfirmDialog(context, capturetexts::cloudConsentTitle, capturetexts::cloudConsentMessage,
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
