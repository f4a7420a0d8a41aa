#include "features/notes/add/AddSheet.h"

#include "base/framework/ProviderContainer.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/add/AddActions.h"
#include "features/notes/add/AddTexts.h"
#include "features/notes/add/FolderImport.h"
#include "features/notes/reading/HeaderButton.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BottomBars.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisHost.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vellis {

namespace {

constexpr int kSheetMaxWidth = 560;
constexpr int kRowHeight = 64;
constexpr double kRowIcon = 22;
constexpr int kHandleWidth = 36;
constexpr int kHandleHeight = 4;

// One row: icon, title over subtitle, and for Import a chevron at the end.
class SheetRow : public QAbstractButton {
public:
    SheetRow(QString icon, const QString& title, QString subtitle, bool chevron, QWidget* parent)
        : QAbstractButton(parent), _icon(std::move(icon)), _subtitle(std::move(subtitle)), _chevron(chevron) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(title);
        setAccessibleDescription(_subtitle);
    }
    const QString& subtitle() const { return _subtitle; }
    const QString& icon() const { return _icon; }
    bool hasChevron() const { return _chevron; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VellisTheme theme = Theme::of(this);
        const double scale = Theme::instance().textScale();
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colors.accentSoft);
            painter.drawRoundedRect(rect(), theme.space.radius, theme.space.radius);
        }
        const int pad = int(theme.space.lg);
        const double ratio = devicePixelRatioF();
        painter.drawImage(QRectF(pad, (height() - kRowIcon) / 2, kRowIcon, kRowIcon),
                          renderVellisIcon(_icon, kRowIcon, theme.colors.accent, ratio));
        const int textLeft = pad * 2 + int(kRowIcon);
        const int textRight = _chevron ? width() - pad * 2 - 16 : width() - pad;
        const QFont titleFont = theme.type.uiStrong.withSize(15).font(scale);
        const QFont subtitleFont = theme.type.ui.withSize(13).font(scale);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        const int block = titleMetrics.height() + 2 + subtitleMetrics.height();
        const int top = (height() - block) / 2;
        painter.setFont(titleFont);
        painter.setPen(theme.colors.ink);
        painter.drawText(QRect(textLeft, top, textRight - textLeft, titleMetrics.height()), Qt::AlignLeft,
                         titleMetrics.elidedText(text(), Qt::ElideRight, textRight - textLeft));
        painter.setFont(subtitleFont);
        painter.setPen(theme.colors.muted);
        painter.drawText(
            QRect(textLeft, top + titleMetrics.height() + 2, textRight - textLeft, subtitleMetrics.height()),
            Qt::AlignLeft, subtitleMetrics.elidedText(_subtitle, Qt::ElideRight, textRight - textLeft));
        if (_chevron)
            painter.drawImage(QRectF(width() - pad - 16, (height() - 16) / 2.0, 16, 16),
                              renderVellisIcon(VellisIcons::chevron(), 16, theme.colors.muted, ratio));
    }

private:
    QString _icon;
    QString _subtitle;
    bool _chevron;
};

double easeInOut(double t) {
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

}  // namespace

AddSheetBody::AddSheetBody(const QString& recordSubtitle, bool newNotebookRow, bool newFolderRow,
                           int bottomSpace, QWidget* parent)
    : QWidget(parent),
      _top(new QWidget(this)),
      _import(new QWidget(this)),
      _topFade(new QGraphicsOpacityEffect(_top)),
      _importFade(new QGraphicsOpacityEffect(_import)),
      _switch(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("add-sheet"));
    setFocusPolicy(Qt::StrongFocus);
    const VellisTheme theme = Theme::of(this);
    auto* outer = new QVBoxLayout(this);
    const int pad = int(theme.space.md);
    // Room for the drag handle above the pages, and for the app's bottom bars below them.
    outer->setContentsMargins(pad, pad + kHandleHeight + int(theme.space.md), pad, bottomSpace + 16);
    outer->setSpacing(0);
    auto* pages = new QWidget(this);
    auto* stack = new QStackedLayout(pages);
    stack->setStackingMode(QStackedLayout::StackAll);
    outer->addWidget(pages);

    const auto addRow = [this](QWidget* page, QVBoxLayout* rows, const QString& icon, const QString& title,
                               const QString& subtitle, const char* name, std::optional<AddChoice> choice) {
        auto* row = new SheetRow(icon, title, subtitle, !choice, page);
        row->setObjectName(QLatin1String(name));
        if (choice)
            connect(row, &QAbstractButton::clicked, this, [this, c = *choice] { emit chosen(c); });
        else
            connect(row, &QAbstractButton::clicked, this, &AddSheetBody::openImport);
        rows->addWidget(row);
    };

    auto* topRows = new QVBoxLayout(_top);
    topRows->setContentsMargins(0, 0, 0, 0);
    topRows->setSpacing(0);
    addRow(_top, topRows, VellisIcons::pen(), addtexts::write, addtexts::writeSubtitle, "add-write",
           AddChoice::write);
    addRow(_top, topRows, VellisIcons::mic(), addtexts::record, recordSubtitle, "add-record",
           AddChoice::record);
    addRow(_top, topRows, VellisIcons::download(), addtexts::import, addtexts::importSubtitle, "add-import",
           std::nullopt);
    if (newNotebookRow)
        addRow(_top, topRows, VellisIcons::book(), addtexts::newNotebook, addtexts::newNotebookSubtitle,
               "add-new-notebook", AddChoice::newNotebook);
    if (newFolderRow)
        addRow(_top, topRows, VellisIcons::folderPlus(), addtexts::newFolder, addtexts::newFolderSubtitle,
               "add-new-folder", AddChoice::newFolder);
    topRows->addStretch(1);

    auto* importRows = new QVBoxLayout(_import);
    importRows->setContentsMargins(0, 0, 0, 0);
    importRows->setSpacing(0);
    auto* header = new QWidget(_import);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, int(theme.space.xs));
    auto* back = new HeaderButton(VellisIcons::back(), QString(), header);
    back->setObjectName(QStringLiteral("add-import-back"));
    back->setAccessibleName(QStringLiteral("Back"));
    connect(back, &QAbstractButton::clicked, this, &AddSheetBody::backToTop);
    headerRow->addWidget(back);
    auto* title = new QLabel(addtexts::import, header);
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme.type.uiStrong.withSize(15).font(Theme::instance().textScale()));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, theme.colors.ink);
    title->setPalette(palette);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    importRows->addWidget(header);
    addRow(_import, importRows, VellisIcons::waveform(), addtexts::audioFile, addtexts::audioFileSubtitle,
           "add-audio", AddChoice::audioFile);
    addRow(_import, importRows, VellisIcons::play(), addtexts::videoFile, addtexts::videoFileSubtitle,
           "add-video", AddChoice::videoFile);
    addRow(_import, importRows, VellisIcons::file(), addtexts::textFile, addtexts::textFileSubtitle,
           "add-text", AddChoice::textFile);
    addRow(_import, importRows, VellisIcons::folder(), addtexts::folder, addtexts::folderSubtitle,
           "add-folder", AddChoice::folder);
    importRows->addStretch(1);

    _top->setGraphicsEffect(_topFade);
    _import->setGraphicsEffect(_importFade);
    stack->addWidget(_top);
    stack->addWidget(_import);
    _switch->setDuration(kSwitchMs);
    _switch->setStartValue(0.0);
    _switch->setEndValue(1.0);
    connect(_switch, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    setProgress(0);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

double AddSheetBody::topOpacity() const {
    return 1.0 - easeInOut(_progress / 0.55);
}

double AddSheetBody::importOpacity() const {
    return easeInOut((_progress - 0.45) / 0.55);
}

void AddSheetBody::setProgress(double t) {
    _progress = t;
    _topFade->setOpacity(topOpacity());
    _importFade->setOpacity(importOpacity());
    _top->setAttribute(Qt::WA_TransparentForMouseEvents, topOpacity() < 0.5);
    _import->setAttribute(Qt::WA_TransparentForMouseEvents, importOpacity() < 0.5);
    // The page on top of the stack is the one that takes the clicks.
    if (importOpacity() >= 0.5)
        _import->raise();
    else
        _top->raise();
}

void AddSheetBody::openImport() {
    _onImport = true;
    _switch->stop();
    _switch->setDirection(QAbstractAnimation::Forward);
    _switch->setStartValue(_progress);
    _switch->setEndValue(1.0);
    _switch->setDuration(int(kSwitchMs * (1.0 - _progress)));
    _switch->start();
}

void AddSheetBody::backToTop() {
    _onImport = false;
    _switch->stop();
    _switch->setStartValue(_progress);
    _switch->setEndValue(0.0);
    _switch->setDuration(int(kSwitchMs * _progress));
    _switch->start();
}

void AddSheetBody::keyPressEvent(QKeyEvent* event) {
    // On the import page, back or Escape returns to the top page instead of closing.
    if (_onImport && event->key() == Qt::Key_Escape) {
        backToTop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddSheetBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VellisTheme theme = Theme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.surface);
    const double radius = theme.space.radiusLarge;
    // Rounded at the top only: the sheet sits on the window's foot.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    painter.setBrush(theme.colors.hairline);
    painter.drawRoundedRect(
        QRectF((width() - kHandleWidth) / 2.0, theme.space.md - 2, kHandleWidth, kHandleHeight),
        kHandleHeight / 2.0, kHandleHeight / 2.0);
}

namespace {

QString recordSubtitleFor(ProviderContainer& container) {
    const bool cloud = container.read(accountControllerProvider)->state().status == AccountStatus::signedIn &&
                       container.read(captureSettingsProvider)->state().cloudProcessingEnabled;
    return cloud ? addtexts::recordCloud : addtexts::recordOnDevice;
}

int bottomBarsSpace(ProviderContainer& container) {
    const bool inPane = container.read(captureInPaneProvider)->state().has_value();
    const CaptureStage stage = container.read(captureControllerProvider)->state().stage;
    const bool capturing =
        stage != CaptureStage::preparing && stage != CaptureStage::done && stage != CaptureStage::error;
    return bottomBarsInset(false, captureMiniBarVisible(false, inPane, capturing));
}

QRect sheetPlacement(QSize window, QWidget* content) {
    const int width = std::min(window.width(), kSheetMaxWidth);
    const int height = std::min(window.height(), content->sizeHint().height());
    return QRect((window.width() - width) / 2, window.height() - height, width, height);
}

}  // namespace

QCoro::Task<> showAddSheet(QWidget* context, ProviderContainer& container, AddSheetOptions options) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return;
    QPointer<QWidget> caller(context);
    QPointer<ProviderContainer> alive(&container);
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    auto* body = new AddSheetBody(recordSubtitleFor(container), bool(options.onNewNotebook),
                                  bool(options.onNewFolder), bottomBarsSpace(container));
    overlay->setContent(body, &sheetPlacement);
    QObject::connect(body, &AddSheetBody::chosen, overlay,
                     [overlay](AddChoice choice) { overlay->finish(QVariant::fromValue(int(choice))); });
    overlay->open();
    body->setFocus(Qt::PopupFocusReason);
    const QVariant result = co_await overlay->result();
    if (!result.isValid() || !caller || !alive) co_return;
    switch (AddChoice(result.toInt())) {
        case AddChoice::write:
            co_await createFromSheet(caller, container, CreateKind::write, options.notebookId,
                                     options.folderId);
            break;
        case AddChoice::record:
            co_await createFromSheet(caller, container, CreateKind::record, options.notebookId,
                                     options.folderId);
            break;
        case AddChoice::newNotebook:
            if (options.onNewNotebook) options.onNewNotebook();
            break;
        case AddChoice::newFolder:
            if (options.onNewFolder) options.onNewFolder();
            break;
        case AddChoice::audioFile:
            co_await importMediaFromSheet(caller, container, false, options.notebookId, options.folderId);
            break;
        case AddChoice::videoFile:
            co_await importMediaFromSheet(caller, container, true, options.notebookId, options.folderId);
            break;
        case AddChoice::textFile:
            co_await importTextFileFromSheet(caller, container, options.notebookId, options.folderId);
            break;
        case AddChoice::folder:
            co_await importDirectoryAsNotebook(caller, container);
            break;
    }
}

}  // namespace vellis
