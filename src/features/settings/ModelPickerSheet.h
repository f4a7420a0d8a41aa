#pragma once

#include "core/pipeline/models/LlmModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

namespace vellis {

class ElidedLine;
class EntryWatch;
class ProviderContainer;
class ProgressRing;
class SettingsIconButton;
class SettingsPip;
class ThemedText;

// One language model of the picker: its label (and "Recommended" for the default model), its
// description, and at the right what can be done with it now.
class ModelPickerRow : public QWidget {
    Q_OBJECT
public:
    ModelPickerRow(ProviderContainer& container, LlmModel model, QWidget* parent = nullptr);

    LlmModel model() const { return _model; }
    QString title() const;
    // The title as drawn: cut with an ellipsis when it does not fit.
    QString shownTitle() const;
    QString subtitle() const;
    // Inert while another download runs and this model is installed.
    bool isInert() const { return _inert; }
    QString progressText() const;
    bool showsQueued() const;
    bool showsDownload() const;
    bool showsDelete() const;
    bool showsPip() const;
    SettingsIconButton* cancelButton() const { return _cancel; }
    SettingsIconButton* downloadButton() const { return _download; }
    SettingsIconButton* deleteButton() const { return _delete; }

    void refresh();
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> offerDownload();
    QCoro::Task<> confirmDelete();
    void cancel();

    ProviderContainer& _container;
    LlmModel _model;
    bool _installed = false;
    bool _inert = false;
    bool _queued = false;
    bool _downloadingThis = false;
    ElidedLine* _title;
    QWidget* _badge;
    ThemedText* _subtitle;
    ThemedText* _progress;
    ProgressRing* _ring;
    ThemedText* _queuedText;
    SettingsIconButton* _cancel;
    SettingsIconButton* _download;
    SettingsPip* _pip;
    SettingsIconButton* _delete;
};

// The picker's body: the introduction and one row per model the picker offers.
class ModelPickerBody : public QWidget {
    Q_OBJECT
public:
    explicit ModelPickerBody(ProviderContainer& container, QWidget* parent = nullptr);
    QList<ModelPickerRow*> rows() const { return _rows; }

private:
    void refresh();

    EntryWatch* _watch;
    QList<ModelPickerRow*> _rows;
    QWidget* _bottomRoom;
};

// Lists the on-device language models in the side flyout "LANGUAGE MODEL"; completes when it closes.
QCoro::Task<> showModelPickerSheet(QWidget* context, ProviderContainer& container);

}  // namespace vellis
