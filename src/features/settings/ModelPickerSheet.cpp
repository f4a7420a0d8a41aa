#include "features/settings/ModelPickerSheet.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadPrompts.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/settings/RunningCapture.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsIconButton.h"
#include "features/settings/kit/SettingsPip.h"
#include "features/settings/kit/ThemedText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BottomBars.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/KitTexts.h"
#include "ui/widgets/SideFlyout.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace vellis {

using namespace settingstexts;

namespace {

constexpr double kInertOpacity = 0.5;
constexpr double kBadgeTextSize = 11;

// "Recommended": a pill in the soft accent colour, the text in the accent colour, bold.
class RecommendedBadge : public QWidget {
public:
    explicit RecommendedBadge(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(&Theme::instance(), &Theme::changed, this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        const VellisSpacing& space = VellisSpacing::standard();
        return {int(std::ceil(metrics.horizontalAdvance(recommended) + 2 * space.sm)),
                int(std::ceil(metrics.height() + space.xs))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisColors palette = Theme::of(this).colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(pill, palette.accentSoft);
        painter.setFont(font());
        painter.setPen(palette.accent);
        painter.drawText(rect(), Qt::AlignCenter, recommended);
    }

private:
    QFont font() const {
        TextStyle style = Theme::of(this).type.uiStrong.withSize(kBadgeTextSize);
        style.weight = 700;
        return style.font(Theme::instance().textScale());
    }
};

struct PickerView {
    LlmModel effective;
    QList<LlmModel> installed;
    ModelDownloadState download;
};

PickerView pickerView(ProviderContainer& container) {
    const AsyncValue<QList<LlmModel>> installed = container.read(installedLlmsProvider);
    return {*container.read(effectiveLlmProvider),
            installed.hasValue() ? *installed.valueOrNull() : QList<LlmModel>(),
            container.read(modelDownloadControllerProvider)->state()};
}

}  // namespace

ModelPickerRow::ModelPickerRow(ProviderContainer& container, LlmModel model, QWidget* parent)
    : QWidget(parent), _container(container), _model(model) {
    const LlmSpec spec = llmSpec(model);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    _title = new ElidedLine(spec.label, settingsstyle::title, TextTone::ink, this);
    _badge = new RecommendedBadge(this);
    _badge->setVisible(model == LlmModel::e2b);
    _subtitle = new ThemedText(spec.description, settingsstyle::subtitle, TextTone::muted, this);
    _progress = new ThemedText(QString(), settingsstyle::mono, TextTone::accent, this);
    _ring = new ProgressRing(this);
    _queuedText = new ThemedText(queued, settingsstyle::mono, TextTone::muted, this);
    _cancel = new SettingsIconButton(VellisIcons::close(), TextTone::muted, [this] { cancel(); }, this);
    _download = new SettingsIconButton(VellisIcons::download(), TextTone::accent, [this] { tap(); }, this);
    _pip = new SettingsPip(this);
    _delete = new SettingsIconButton(
        VellisIcons::trash(), TextTone::muted, [this] { runDetached(confirmDelete()); }, this);

    const VellisSpacing& space = VellisSpacing::standard();
    auto* heading = new QHBoxLayout();
    heading->setSpacing(int(space.sm));
    heading->addWidget(_title, 1);
    heading->addWidget(_badge, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout();
    text->setSpacing(int(space.xs / 2));
    text->addLayout(heading);
    text->addWidget(_subtitle);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(space.lg), int(space.md), int(space.sm), int(space.md));
    layout->setSpacing(int(space.sm));
    layout->addLayout(text, 1);
    for (QWidget* trailing :
         {static_cast<QWidget*>(_progress), static_cast<QWidget*>(_ring), static_cast<QWidget*>(_queuedText),
          static_cast<QWidget*>(_cancel), static_cast<QWidget*>(_download), static_cast<QWidget*>(_pip),
          static_cast<QWidget*>(_delete)})
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    refresh();
}

QString ModelPickerRow::title() const {
    return _title->text();
}

QString ModelPickerRow::shownTitle() const {
    return _title->shownText();
}

QString ModelPickerRow::subtitle() const {
    return _subtitle->text();
}

QString ModelPickerRow::progressText() const {
    return _progress->isHidden() ? QString() : _progress->text();
}

bool ModelPickerRow::showsQueued() const {
    return !_queuedText->isHidden();
}

bool ModelPickerRow::showsDownload() const {
    return !_download->isHidden();
}

bool ModelPickerRow::showsDelete() const {
    return !_delete->isHidden();
}

bool ModelPickerRow::showsPip() const {
    return !_pip->isHidden();
}

void ModelPickerRow::refresh() {
    const PickerView view = pickerView(_container);
    const LlmSpec spec = llmSpec(_model);
    const bool anyDownloading = view.download.status == ModelDownloadStatus::downloading;
    _installed = view.installed.contains(_model);
    _downloadingThis = anyDownloading && view.download.llm == _model;
    _queued = view.download.queuedLlm == _model;
    _inert = anyDownloading && _installed && !_downloadingThis;

    _subtitle->setText(_installed && !_downloadingThis ? spec.description + separator + installedWord
                                                       : spec.description);
    // What the row offers, by precedence: the running download, the queued one, the download, the
    // installed model.
    const bool installedControls = !_downloadingThis && !_queued && _installed;
    _progress->setVisible(_downloadingThis);
    _ring->setVisible(_downloadingThis);
    _queuedText->setVisible(!_downloadingThis && _queued);
    _cancel->setVisible(_downloadingThis || _queued);
    _download->setVisible(!_downloadingThis && !_queued && !_installed);
    _pip->setVisible(installedControls && view.effective == _model);
    _delete->setVisible(installedControls);
    if (_downloadingThis) {
        _progress->setText(QStringLiteral("%1%").arg(std::lround(view.download.progress * 100)));
        _ring->setProgress(view.download.progress);
    }
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(_inert ? kInertOpacity : 1.0);
    setCursor(_inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ModelPickerRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void ModelPickerRow::paintEvent(QPaintEvent*) {
    if (_inert || !underMouse()) return;
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), theme.space.radius, theme.space.radius);
    painter.fillPath(shape, theme.pressHighlight);
}

void ModelPickerRow::tap() {
    if (_inert) return;
    if (_installed) {
        _container.read(captureSettingsProvider)->setSelectedLlm(_model);
        return;
    }
    runDetached(offerDownload());
}

QCoro::Task<> ModelPickerRow::offerDownload() {
    const auto settings = _container.read(captureSettingsProvider);
    const auto downloads = _container.read(modelDownloadControllerProvider);
    const std::optional<LlmModel> previous = settings->state().selectedLlm;
    const LlmSpec spec = llmSpec(_model);
    QString message = downloadModelMessage(spec.label, spec.downloadSize());
    if (downloads->state().status == ModelDownloadStatus::downloading) message += anotherDownloadRuns;
    const LlmModel model = _model;
    const std::optional<bool> answer =
        co_await showAsrModelDownloadPrompt(this, downloadModelTitle(spec.label), message);
    if (answer != true) co_return;
    settings->setSelectedLlm(model);
    runDetached(downloads->downloadLanguageModel(previous));
}

// Removing the model an on-device capture is working with discards that capture first.
QCoro::Task<> ModelPickerRow::confirmDelete() {
    const auto running = _container.read(runningCaptureProvider);
    const auto downloads = _container.read(modelDownloadControllerProvider);
    const LlmModel model = _model;
    const LlmSpec spec = llmSpec(model);
    const bool discarding = running->busyOnDevice() && *_container.read(effectiveLlmProvider) == model;
    const std::optional<bool> answer = co_await showConfirmDialog(
        this, removeModelTitle(spec.label),
        discarding ? removeModelDiscardMessage(spec.downloadSize()) : removeModelMessage(spec.downloadSize()),
        discarding ? discardAndRemove : remove, kittexts::cancel, discarding);
    if (answer != true) co_return;
    if (discarding && running->busyOnDevice()) co_await running->discard();
    co_await downloads->deleteLanguageModelFor(model);
}

void ModelPickerRow::cancel() {
    const auto downloads = _container.read(modelDownloadControllerProvider);
    if (_downloadingThis) {
        runDetached(confirmCancelModelDownload(this, downloads));
    } else if (_queued) {
        downloads->cancelQueuedDownload();
    }
}

ModelPickerBody::ModelPickerBody(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _watch(new EntryWatch(container, [this] { refresh(); }, this)) {
    const VellisSpacing& space = VellisSpacing::standard();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* intro = new ThemedText(pickerIntro, settingsstyle::subtitle, TextTone::muted, this);
    auto* introRow = new QHBoxLayout();
    introRow->setContentsMargins(int(space.lg), int(space.sm), int(space.lg), int(space.md));
    introRow->addWidget(intro);
    layout->addLayout(introRow);
    for (const LlmSpec& spec : llmCatalogue()) {
        if (spec.hiddenFromPicker) continue;
        _rows << new ModelPickerRow(container, spec.model, this);
        layout->addWidget(_rows.last());
    }
    _bottomRoom = new QWidget(this);
    layout->addWidget(_bottomRoom);
    layout->addStretch(1);
    refresh();
}

void ModelPickerBody::refresh() {
    _watch->value(effectiveLlmProvider);
    _watch->async(installedLlmsProvider);
    _watch->holder(modelDownloadControllerProvider);
    for (ModelPickerRow* row : _rows) row->refresh();
    // No row may hide under the bars that float over the bottom of the window.
    ProviderContainer& container = _watch->container();
    const auto capture = container.read(captureControllerProvider);
    const bool miniBar = captureMiniBarVisible(container.read(captureScreenActiveProvider)->state(),
                                               container.read(captureInPaneProvider)->state().has_value(),
                                               capture->isRecording() || capture->isProcessing());
    const bool playerHoldsNote = container.read(audioPlayerControllerProvider)->state().id.has_value();
    _bottomRoom->setFixedHeight(bottomBarsInset(playerHoldsNote, miniBar) +
                                int(VellisSpacing::standard().md));
}

namespace {

// The flyout's value means nothing here; only its closing does.
QCoro::Task<> untilClosed(QCoro::Task<std::optional<QVariant>> flyout) {
    co_await std::move(flyout);
}

}  // namespace

// The body is built before the flyout first waits, so the container is only borrowed here.
QCoro::Task<> showModelPickerSheet(QWidget* context, ProviderContainer& container) {
    ProviderContainer* owner = &container;
    std::function<QWidget*()> body = [owner] { return new ModelPickerBody(*owner); };
    return untilClosed(showSideFlyout(context, std::move(body), languageModelFlyout));
}

}  // namespace vellis
