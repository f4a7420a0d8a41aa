#pragma once

#include "features/notes/providers/FolderImportBannerModel.h"

#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace vellis {

class FolderImportController;

// The banner the library and notebook screens show below their search field while a folder
// import runs or has just ended. Idle, it is hidden and takes no space.
class FolderImportBanner : public QWidget {
    Q_OBJECT

public:
    explicit FolderImportBanner(std::shared_ptr<FolderImportController> controller,
                                QWidget* parent = nullptr);

    const FolderImportBannerModel& model() const { return _model; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::shared_ptr<FolderImportController> _controller;
    FolderImportBannerModel _model;
    QVariantAnimation* _sweep;
};

}  // namespace vellis
