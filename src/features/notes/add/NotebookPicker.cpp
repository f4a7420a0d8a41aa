#include "features/notes/add/NotebookPicker.h"

#include "features/notes/add/AddTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisHost.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kRowHeight = 44;
constexpr double kIcon = 18;

// One notebook: the book icon and the name (plain text), the whole row a button.
class NotebookRow : public QAbstractButton {
public:
    NotebookRow(const QString& name, QWidget* parent) : QAbstractButton(parent) {
        setText(name);
        setObjectName(QStringLiteral("notebook-row"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VellisTheme theme = Theme::of(this);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colors.accentSoft);
            painter.drawRoundedRect(rect(), theme.space.sm, theme.space.sm);
        }
        const int pad = int(theme.space.sm);
        const QImage icon =
            renderVellisIcon(VellisIcons::book(), kIcon, theme.colors.muted, devicePixelRatioF());
        painter.drawImage(QRectF(pad, (height() - kIcon) / 2, kIcon, kIcon), icon);
        const QFont font = theme.type.ui.font(Theme::instance().textScale());
        painter.setFont(font);
        painter.setPen(theme.colors.ink);
        const QRect textRect = rect().adjusted(pad * 2 + int(kIcon), 0, -pad, 0);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width()));
    }
};

}  // namespace

QCoro::Task<std::optional<QString>> showNotebookPicker(QWidget* context, QList<Notebook> notebooks) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    auto* frame = new DialogFrame(addtexts::addToNotebook, window);
    frame->setObjectName(QStringLiteral("notebook-picker"));
    auto* list = new QWidget(frame);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    for (const Notebook& notebook : notebooks) {
        auto* row = new NotebookRow(notebook.name, list);
        const QString id = notebook.id;
        QObject::connect(row, &QAbstractButton::clicked, overlay, [overlay, id] { overlay->finish(id); });
        rows->addWidget(row);
    }
    frame->addBody(list);
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toString();
}

}  // namespace vellis
