#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace vellis {

inline constexpr int kSideFlyoutMaxWidth = 440;
inline constexpr int kSideFlyoutWindowGap = 96;

// The panel's width in a window of the given width: 440, or the window less 96 when narrower.
int sideFlyoutWidth(int windowWidth);

// The panel that slides in from the right: a close button, the title and optional header
// actions, then the body and an optional footer.
class SideFlyoutPanel : public QWidget {
    Q_OBJECT
public:
    SideFlyoutPanel(const QString& title, QWidget* body, const QList<QWidget*>& actions, QWidget* footer,
                    QWidget* parent = nullptr);

    // The panel a view inside it belongs to (null outside any panel).
    static SideFlyoutPanel* of(QWidget* inside);
    // Closes the panel; the caller of showSideFlyout receives `value` (invalid: no value).
    void close(const QVariant& value = {});

signals:
    void closeRequested(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyTheme();

    QLabel* _title;
};

// Pushes the side panel over a dimmed window and resolves to the value it is closed with
// (nullopt when simply closed: the close button, Escape or a tap beside it).
QCoro::Task<std::optional<QVariant>> showSideFlyout(QWidget* context, std::function<QWidget*()> bodyBuilder,
                                                    QString title,
                                                    std::function<QList<QWidget*>()> actions = {},
                                                    std::function<QWidget*()> footer = {});

}  // namespace vellis
