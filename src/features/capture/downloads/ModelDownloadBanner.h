#pragma once

#include "features/capture/downloads/ModelDownloadBannerModel.h"

#include <QRectF>
#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace vellis {

class ModelDownloadController;

// Shows the running, failed or cancelled model download wherever a page places it; idle, it is
// hidden and takes no space. "Retry" runs the last job again; the close icon of a language-model
// download asks before stopping it.
class ModelDownloadBanner : public QWidget {
public:
    explicit ModelDownloadBanner(std::shared_ptr<ModelDownloadController> controller,
                                 QWidget* parent = nullptr);

    const ModelDownloadBannerModel& model() const { return _model; }
    QSize sizeHint() const override;
    // Where "Retry" and the close icon lie, for clicks (empty when not shown).
    QRectF retryRect() const;
    QRectF closeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    QRectF contentRect() const;
    QRectF firstRow() const;

    std::shared_ptr<ModelDownloadController> _controller;
    ModelDownloadBannerModel _model;
    QVariantAnimation* _sweep;
};

}  // namespace vellis
