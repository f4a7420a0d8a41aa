#pragma once

#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace vellis {

class SyncController;
class Spinner;

// "Syncing your notes…" while the first pass since sync was enabled runs; otherwise it takes no
// height. The height changes over 220 ms, easing out, from the top.
class SyncBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResizeMs = 220;

    explicit SyncBanner(std::shared_ptr<SyncController> sync, QWidget* parent = nullptr);

    bool isShowing() const { return _showing; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    int fullHeight() const;

    std::shared_ptr<SyncController> _sync;
    bool _showing = false;
    double _openness = 0;
    QVariantAnimation* _resize;
    Spinner* _spinner;
};

}  // namespace vellis
