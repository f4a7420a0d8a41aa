#pragma once

#include <QWidget>

namespace vellis {

// The page shown for a kind of page whose view is not registered: its title, centred.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
    QString title() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _title;
};

}  // namespace vellis
