#pragma once

#include "base/framework/PreferencesStore.h"

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace vellis {

// The user's consent to cloud processing and the one-time offer of it (prefs::cloudConsented,
// prefs::cloudOfferShown). Without stored consent no capture takes the cloud path. A consent, once
// stored, is never cleared by this program.

// False when absent or unreadable.
bool cloudConsented(PreferencesStore& store);
// A failed write is ignored.
void setCloudConsented(PreferencesStore& store);
// True when the store cannot be read, so that no offer is made by mistake.
bool cloudOfferShown(PreferencesStore& store);
// A failed write is ignored.
void setCloudOfferShown(PreferencesStore& store);

// True at once when consent is stored; otherwise asks in the shared confirmation dialog (not
// destructive) and stores the consent when the user enables it.
QCoro::Task<bool> ensureCloudConsent(QWidget* context, std::shared_ptr<PreferencesStore> store);

// Offers cloud processing in the shared confirmation dialog (not destructive); true only when the
// user turned it on. Stores nothing: the caller records the offer and the answer.
QCoro::Task<bool> offerCloudProcessing(QWidget* context);

}  // namespace vellis
