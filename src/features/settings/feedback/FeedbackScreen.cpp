#include "features/settings/feedback/FeedbackScreen.h"

#include "base/framework/EventLog.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "base/framework/VellisError.h"
#include "core/sync/InstallInfo.h"
#include "core/sync/SyncApiException.h"
#include "features/account/providers/AccountProviders.h"
#include "features/settings/AboutServices.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/feedback/DiagnosticLogDialog.h"
#include "features/settings/feedback/FeedbackMessageField.h"
#include "features/settings/feedback/FeedbackSources.h"
#include "features/settings/kit/SettingsControls.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsPage.h"
#include "features/settings/kit/ThemedText.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/TopScrollFade.h"
#include "ui/widgets/VellisSegmented.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vellis {

using namespace settingstexts;

namespace {

// What the service files the report under: the label in lower case.
QString categoryWord(int category) {
    switch (category) {
        case FeedbackScreen::bug:
            return QStringLiteral("bug");
        case FeedbackScreen::other:
            return QStringLiteral("other");
        default:
            return QStringLiteral("idea");
    }
}

QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

void styleCheckBox(QCheckBox* box) {
    const VellisTheme theme = Theme::of(box);
    box->setFont(theme.type.ui.font(Theme::instance().textScale()));
    box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; spacing: %2px; }"
                                      "QCheckBox:disabled { color: %3; }")
                           .arg(cssColor(theme.colors.ink))
                           .arg(int(theme.space.sm))
                           .arg(cssColor(theme.colors.muted)));
}

// "<version>+<build>", nothing when the bundle cannot be read.
QCoro::Task<std::optional<QString>> appVersionOf(std::shared_ptr<AboutServices> about) {
    try {
        const BundleInfo bundle = co_await about->readBundle();
        co_return bundle.version + u'+' + QString::number(normalizedBuildOf(bundle.buildNumber));
    } catch (const std::exception& error) {
        EventLog::shared().log(QStringLiteral("feedback.read-version-failed"), errorTypeName(error));
        co_return std::nullopt;
    }
}

// A log that cannot be read is left out, never a failure.
QCoro::Task<std::optional<QString>> readLogQuietly(std::shared_ptr<FeedbackSources> sources) {
    try {
        std::optional<QString> log = co_await sources->readLog();
        if (log && log->isEmpty()) co_return std::nullopt;
        co_return log;
    } catch (const std::exception& error) {
        EventLog::shared().log(QStringLiteral("feedback.read-log-failed"), errorTypeName(error));
        co_return std::nullopt;
    }
}

}  // namespace

FeedbackScreen::FeedbackScreen(ProviderContainer& container, bool inPane, QWidget* parent)
    : QWidget(parent), _container(container), _inPane(inPane) {
    const VellisSpacing& space = VellisSpacing::standard();
    _send = new SettingsTextButton(sendLabel, [this] { runDetached(send()); });
    _send->setObjectName(QStringLiteral("feedback-send"));
    _header = new SettingsHeader(sendFeedback, [this] { leave(); }, _send);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(int(space.lg), int(space.sm), int(space.lg), int(space.xl));
    column->setSpacing(int(space.sm));
    column->addWidget(new ThemedText(feedbackIntro, settingsstyle::subtitle, TextTone::muted, content));
    column->addSpacing(int(space.md));
    column->addWidget(new ThemedText(categorySection, settingsstyle::label, TextTone::muted, content));
    // Stays enabled while sending: the choice only matters for the next try.
    _categoryControl = settingsSegmented({settingstexts::bug, settingstexts::idea, settingstexts::other},
                                         _category, [this](int index) { chooseCategory(index); });
    _categoryControl->setParent(content);
    column->addWidget(_categoryControl, 0, Qt::AlignLeft);
    column->addSpacing(int(space.md));
    column->addWidget(new ThemedText(messageSection, settingsstyle::label, TextTone::muted, content));
    _message = new FeedbackMessageField(content);
    column->addWidget(_message);
    column->addWidget(attachLogRow(content));
    column->addStretch(1);

    auto* scroll = new QScrollArea();
    TopScrollFade* body = settingsScrollBody(scroll, content, this);
    layOutSettingsColumn(this, _header, body);
    // In the pane the reading pane lays its own grain over the page.
    if (!inPane) (new GrainOverlay(this))->raise();

    connect(_message, &QTextEdit::textChanged, this, &FeedbackScreen::updateControls);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        styleCheckBox(_attachBox);
        update();
    });
    updateControls();
}

QWidget* FeedbackScreen::attachLogRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, int(VellisSpacing::standard().xs), 0, 0);
    line->setSpacing(int(VellisSpacing::standard().sm));
    // The box and its label both toggle the choice.
    _attachBox = new QCheckBox(attachLog, row);
    _attachBox->setObjectName(QStringLiteral("feedback-attach-log"));
    _attachBox->setCursor(Qt::PointingHandCursor);
    styleCheckBox(_attachBox);
    connect(_attachBox, &QCheckBox::toggled, this, [this](bool on) { setAttachLog(on); });
    _view = new SettingsTextButton(
        view, [this] { runDetached(viewLog()); }, SettingsTextButton::Size::regular, row);
    _view->setObjectName(QStringLiteral("feedback-view-log"));
    line->addWidget(_attachBox, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(_view, 0, Qt::AlignVCenter);
    return row;
}

void FeedbackScreen::chooseCategory(int index) {
    _category = index;
    _categoryControl->setSelected(index);
}

void FeedbackScreen::setAttachLog(bool attach) {
    if (_sending) return;
    _attachLog = attach;
}

void FeedbackScreen::updateControls() {
    _send->setEnabled(!_sending && !_message->text().trimmed().isEmpty());
    _message->setEnabled(!_sending);
    _attachBox->setEnabled(!_sending);
    _view->setEnabled(!_sending);
}

QCoro::Task<> FeedbackScreen::send() {
    const QString message = _message->text().trimmed();
    if (message.isEmpty() || _sending) co_return;
    QPointer<FeedbackScreen> self(this);
    _sending = true;
    updateControls();

    // From here on the page may close; the report is still sent, without a word to the person.
    const auto account = _container.read(accountControllerProvider);
    const auto about = _container.read(aboutServicesProvider);
    const auto sources = _container.read(feedbackSourcesProvider);
    const bool attach = _attachLog;
    FeedbackSubmission feedback{categoryWord(_category), message, std::nullopt, std::nullopt, std::nullopt};
    feedback.appVersion = co_await appVersionOf(about);
    feedback.platform = sources->platform ? sources->platform() : std::nullopt;
    if (attach) feedback.diagnosticLog = co_await readLogQuietly(sources);

    std::optional<QString> failure;
    try {
        co_await account->submitFeedback(std::move(feedback));
    } catch (const SyncApiException& error) {
        failure = error.statusCode() == 401 ? signInToSendFeedback : feedbackFailed;
    } catch (const std::exception&) {
        // The toast below tells the person; the report is theirs to send again.
        failure = feedbackFailed;
    }
    if (!self) co_return;
    if (failure) {
        // What was typed, the category and the attach choice stay for another try.
        _sending = false;
        updateControls();
        showVellisToast(*failure);
        co_return;
    }
    showVellisToast(feedbackSent);
    leave();
}

QCoro::Task<> FeedbackScreen::viewLog() {
    if (_sending) co_return;
    QPointer<FeedbackScreen> self(this);
    const std::optional<QString> log = co_await readLogQuietly(_container.read(feedbackSourcesProvider));
    if (!self) co_return;
    co_await showDiagnosticLogDialog(this, log);
}

void FeedbackScreen::leave() {
    leaveSettingsPage(_container, _inPane);
}

void FeedbackScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
