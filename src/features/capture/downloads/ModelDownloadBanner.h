#pragma once

#include "features/capture/downloads/ModelDownloadBannerModel.h"

#include <QRectF>
#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace vellis {

class EntryWatch;
class ModelDownloadController;
class ProviderContainer;

// Shows the running, failed or cancelled model download wherever a page places it, and a present
// model file the program refuses to load; otherwise it is hidden and takes no space. It follows
// the download controller of the container and the current models' files. "Retry" runs the last
// job again, "Download again" fetches the refused files; the close icon of a language-model
// download asks before stopping it.
class ModelDownloadBanner : public QWidget {
public:
    explicit ModelDownloadBanner(ProviderContainer& container, QWidget* parent = nullptr);

    const ModelDownloadBannerModel& model() const { return _model; }
    QSize sizeHint() const override;
    // Where the action ("Retry", "Download again") and the close icon lie, for clicks (empty when
    // not shown).
    QRectF actionRect() const;
    QRectF closeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void runAction();
    QRectF contentRect() const;
    QRectF firstRow() const;

    ProviderContainer& _container;
    EntryWatch* _watch;
    std::shared_ptr<ModelDownloadController> _controller;
    ModelDownloadBannerModel _model;
    QVariantAnimation* _sweep;
};

}  // namespace vellis
