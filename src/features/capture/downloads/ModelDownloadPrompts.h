#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace vellis {

class ModelDownloadController;
class ProviderContainer;

// The first-run offer of the on-device models, sized for the effective language model.
// "Download" starts the full download; "Not now" says where to find it later; the barrier
// does neither. Completes when the dialog closes.
QCoro::Task<> showModelDownloadPrompt(QWidget* context, ProviderContainer& container);

// A download confirmation for one model: true for "Download", false for "Not now", none when
// dismissed. Starts nothing itself.
QCoro::Task<std::optional<bool>> showAsrModelDownloadPrompt(QWidget* context, QString title, QString body);

// Asks before stopping the running language-model download.
QCoro::Task<> confirmCancelModelDownload(QWidget* context,
                                         std::shared_ptr<ModelDownloadController> controller);

}  // namespace vellis
