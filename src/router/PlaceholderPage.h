#pragma once

#include <QWidget>

namespace vellis {

// A stand-in page: its title, centred, on the page background. Features show it for pages whose
// views are not built yet; a kind that nobody registered shows it without a title.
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
