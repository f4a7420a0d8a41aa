#pragma once

#include <QWidget>

namespace vellis {

// Holds the model download banner with the page's side margins, and takes no room while the
// banner hides itself (no download to show).
class DownloadBannerSlot : public QWidget {
    Q_OBJECT
public:
    explicit DownloadBannerSlot(QWidget* banner, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _banner;
};

}  // namespace vellis
