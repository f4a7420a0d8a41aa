#pragma once

#include "router/BackRequest.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace vellis {

class ProviderContainer;
class VellisEditor;

// The editor as a page of its own: an existing note ("/note/:id/edit") or a new one ("/compose").
// A back request never pops it directly: it runs the editor's back action, which asks first.
class NoteEditScreen : public QWidget, public TakesBackRequests {
    Q_OBJECT
public:
    NoteEditScreen(ProviderContainer& container, std::optional<QString> noteId,
                   std::optional<QString> notebookId, std::optional<QString> folderId,
                   QWidget* parent = nullptr);

    VellisEditor* editor() const { return _editor; }
    bool takeBackRequest() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VellisEditor* _editor;
};

}  // namespace vellis
