#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QCheckBox;

namespace vellis {

class FeedbackMessageField;
class ProviderContainer;
class SettingsHeader;
class SettingsTextButton;
class VellisSegmented;

// Sends a bug report, an idea or another remark through the account service, with the program's
// version and platform and, when the person agrees, the tail of the diagnostic log. What was typed
// lives only while the page is shown; a failed send keeps it for another try.
class FeedbackScreen : public QWidget {
    Q_OBJECT
public:
    // The categories in the order shown; "Idea" is chosen at start.
    enum Category { bug = 0, idea = 1, other = 2 };

    FeedbackScreen(ProviderContainer& container, bool inPane, QWidget* parent = nullptr);

    SettingsHeader* header() const { return _header; }
    SettingsTextButton* sendButton() const { return _send; }
    VellisSegmented* categoryControl() const { return _categoryControl; }
    FeedbackMessageField* messageField() const { return _message; }
    QCheckBox* attachLogBox() const { return _attachBox; }
    SettingsTextButton* viewLogButton() const { return _view; }
    bool isSending() const { return _sending; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* attachLogRow(QWidget* parent);
    void chooseCategory(int index);
    void setAttachLog(bool attach);
    void updateControls();
    QCoro::Task<> send();
    QCoro::Task<> viewLog();
    void leave();

    ProviderContainer& _container;
    bool _inPane;
    int _category = idea;
    bool _sending = false;
    bool _attachLog = false;
    SettingsHeader* _header;
    SettingsTextButton* _send;
    VellisSegmented* _categoryControl;
    FeedbackMessageField* _message;
    QCheckBox* _attachBox;
    SettingsTextButton* _view;
};

}  // namespace vellis
