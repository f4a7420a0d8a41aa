/*
 * Builds a labelled line edit whose rounded box is painted by the field, not by the edit. The edit
 * is frameless with a transparent base, so the field must repaint whenever the edit's focus or
 * read-only state changes. A field given a PasswordVisibility also gets masking and an eye button.
 * The button toggles that object, and its changed signal comes back through reveal, so fields that
 * share one object switch together.
 */
#include "features/account/pages/AccountField.h"

#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/AccountText.h"
#include "features/account/pages/EyeIcons.h"
#include "features/account/pages/PasswordVisibility.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QVBoxLayout>

namespace vellis {
namespace {

constexpr int kBoxHeight = 44;
constexpr double kEyeSize = 20;
constexpr int kEyeButton = 36;
constexpr double kFieldTextSize = 16;
constexpr QChar kMaskCharacter(0x2022);

// Masked text shows one bullet per character, whatever the platform style would pick.
class BulletMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return kMaskCharacter.unicode();
        // Without a delay a typed character is masked at once, instead of being readable for a
        // moment on platforms that ask for one.
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class EyeButton : public QAbstractButton {
public:
    explicit EyeButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(kEyeButton, kEyeButton);
        setCursor(Qt::PointingHandCursor);
        // Clicking the eye leaves the focus in the edit, so typing can go on; Tab still reaches
        // the button.
        setFocusPolicy(Qt::TabFocus);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }
    // The icon and the accessible name both tell what a click will do: while the text is readable,
    // the eye is crossed out and the name offers to hide it.
    void setShowing(bool showing) {
        _showing = showing;
        setAccessibleName(showing ? accounttexts::hidePassword : accounttexts::showPassword);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QImage icon = renderVellisIcon(_showing ? crossedEyeIcon() : openEyeIcon(), kEyeSize,
                                             Theme::of(this).colors.muted, devicePixelRatioF());
        painter.drawImage(QRectF((width() - kEyeSize) / 2, (height() - kEyeSize) / 2, kEyeSize, kEyeSize),
                          icon);
    }

private:
    bool _showing = false;
};

}  // namespace

AccountField::AccountField(const QString& label, Kind kind, PasswordVisibility* visibility, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _label = new AccountText(
        label, [](const VellisTheme& theme) { return theme.type.uiStrong; },
        [](const VellisTheme& theme) { return theme.colors.muted; }, this);
    column->addWidget(_label);

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("account-field-box"));
    box->setFixedHeight(kBoxHeight);
    auto* row = new QHBoxLayout(box);
    // The right margin is smaller because the eye button brings its own: (36 - 20) / 2 = 8 around
    // the icon, plus 4, equals the 12 on the left.
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(0);
    _edit = new QLineEdit(box);
    _edit->setFrame(false);
    _edit->setAccessibleName(label);
    // The field paints its own focus border, so the native macOS focus ring would be a second one.
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);
    column->addWidget(box);

    switch (kind) {
        case Kind::email:
            _edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                       Qt::ImhNoPredictiveText);
            break;
        case Kind::code:
            _edit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
            break;
        // A password gets the same hints as plain text here; masking depends on the visibility
        // object, not on the kind.
        case Kind::password:
        case Kind::plain:
            _edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
            break;
    }
    // Has to follow the switch: setting input hints replaces the whole set, and the ones added
    // here are joined to those chosen for the kind.
    if (visibility) {
        auto* style = new BulletMaskStyle();
        // QWidget::setStyle takes no ownership, so the edit becomes the style's parent and deletes
        // it along with itself.
        style->setParent(_edit);
        _edit->setStyle(style);
        // Hidden text is never offered to input methods, predictions or the clipboard.
        _edit->setInputMethodHints(_edit->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhHiddenText);
        auto* eye = new EyeButton(box);
        _eye = eye;
        row->addWidget(eye);
        // The click changes the shared state alone; this field is updated by the signal connected
        // next, like any other field on the same object.
        connect(eye, &QAbstractButton::clicked, visibility, &PasswordVisibility::toggle);
        connect(visibility, &PasswordVisibility::changed, this, &AccountField::reveal);
        // The signal reports later changes, so the state at construction has to be applied by
        // hand.
        reveal(visibility->visible());
    }
    connect(_edit, &QLineEdit::returnPressed, this, &AccountField::submitted);
    applyTheme();
    connect(&Theme::instance(), &Theme::changed, this, &AccountField::applyTheme);
}

// Needs the eye button, so it may be called only on a field that was built with a visibility
// object. The cast holds because the constructor stores nothing but an EyeButton in _eye.
void AccountField::reveal(bool visible) {
    _edit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    static_cast<EyeButton*>(_eye)->setShowing(visible);
}

// Read-only rather than disabled: the text can't be edited, but the edit keeps its focus and
// selection. The repaint is needed because paintEvent halves the fill's opacity in this state.
void AccountField::setBusy(bool busy) {
    _edit->setReadOnly(busy);
    update();
}

void AccountField::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    _edit->setFont(theme.type.ui.withSize(kFieldTextSize).font(Theme::instance().textScale()));
    // Starts from the edit's current palette, so roles not set below keep their colours.
    QPalette palette = _edit->palette();
    // Lets the box painted by the field show through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.colors.ink);
    palette.setColor(QPalette::PlaceholderText, theme.colors.muted);
    palette.setColor(QPalette::Highlight, withAlpha(theme.colors.accent, 0.3));
    palette.setColor(QPalette::HighlightedText, theme.colors.ink);
    _edit->setPalette(palette);
    update();
}

bool AccountField::eventFilter(QObject* watched, QEvent* event) {
    // The edit repaints itself on a focus change, but the border belongs to the field, which has
    // to be told separately.
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    // Passing the event on unhandled lets the edit receive it; returning true would swallow its
    // focus events.
    return QWidget::eventFilter(watched, event);
}

void AccountField::paintEvent(QPaintEvent*) {
    const QWidget* box = _edit->parentWidget();
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box is a direct child of the field, so its geometry is already in the coordinates this
    // painter uses. The half-pixel inset keeps the one-pixel border crisp and inside the box.
    const QRectF frame = QRectF(box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(_edit->isReadOnly() ? withAlpha(theme.colors.surface, 0.5) : theme.colors.surface);
    painter.setPen(QPen(_edit->hasFocus() ? theme.colors.accent : theme.colors.hairline, 1));
    painter.drawRoundedRect(frame, theme.space.md, theme.space.md);
}

}  // namespace vellis
