#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace vellis {

class FormattingBar;
class GrowingTextField;
class ProviderContainer;

// Where the editor writes and how it hands control back.
struct EditorOptions {
    std::optional<QString> noteId;      // none: a new note
    std::optional<QString> notebookId;  // new note: none or "all" picks the first notebook
    std::optional<QString> folderId;
    bool embedded = false;  // in the wide layout's reading pane
    std::function<void(std::optional<QString> savedNoteId)> onSaved;
    std::function<void()> onCancel;
};

// A note as Markdown: a title field and one body field, saved only by Save. Embedded, it mirrors
// its unsaved state to the shell and reports through the callbacks; as a page, it navigates.
class VellisEditor : public QWidget {
    Q_OBJECT
public:
    VellisEditor(ProviderContainer& container, EditorOptions options, QWidget* parent = nullptr);
    ~VellisEditor() override;

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    bool isDirty() const;

    GrowingTextField* titleField() const { return _title; }
    GrowingTextField* bodyField() const { return _body; }
    FormattingBar* formattingBar() const { return _bar; }
    QAbstractButton* saveButton() const { return _save; }

    // The header's close (embedded) or back (page) action: asks before dropping edits.
    void requestLeave();
    void requestSave();

signals:
    void loaded();
    // Save ended with the editor still open (a failure or a note gone meanwhile).
    void saveRefused();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> leave();
    void buildEditingView();
    void applyTheme();
    void textChanged();
    void mirrorDirty();
    void showBar(bool focused);
    void fitColumn();
    void saveStopped(const QString& toast);
    void clearShellDirty();

    ProviderContainer& _container;
    QPointer<ProviderContainer> _alive;
    EditorOptions _options;
    QVBoxLayout* _outer;
    QWidget* _spinner = nullptr;
    QAbstractButton* _save = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _column = nullptr;
    GrowingTextField* _title = nullptr;
    GrowingTextField* _body = nullptr;
    FormattingBar* _bar = nullptr;
    bool _loading = false;
    bool _saving = false;
    bool _leaving = false;
    bool _noteFoundAtOpening = false;
    QString _baselineTitle;
    QString _baselineBody;
};

}  // namespace vellis
