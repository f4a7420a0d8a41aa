#pragma once

#include <QAbstractButton>

namespace vellis {

class Spinner;

// The recording section's rounded button on the soft accent fill: an icon, or a spinner while
// busy; the label; and a size or duration after it in the mono style.
class RecordingPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit RecordingPill(QWidget* parent = nullptr);

    void setContent(const QString& icon, const QString& label, const QString& detail, bool busy);
    const QString& detail() const { return _detail; }
    bool isBusy() const { return _spinner != nullptr; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    QString _detail;
    Spinner* _spinner = nullptr;
};

}  // namespace vellis
