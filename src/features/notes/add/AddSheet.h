#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace vellis {

class ProviderContainer;

// Where the sheet puts a new note, and the extra rows the opening screen offers.
struct AddSheetOptions {
    std::optional<QString> notebookId;  // a notebook or "all"
    std::optional<QString> folderId;
    std::function<void()> onNewNotebook;
    std::function<void()> onNewFolder;
};

// The rows of the sheet; each but Import closes the sheet and is answered as its result.
enum class AddChoice { write, record, newNotebook, newFolder, audioFile, videoFile, textFile, folder };

// The sheet's content: the top page and the import page in one place, cross-fading over 260 ms.
// A page that is less than half visible takes no clicks.
class AddSheetBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwitchMs = 260;

    AddSheetBody(const QString& recordSubtitle, bool newNotebookRow, bool newFolderRow, int bottomSpace,
                 QWidget* parent = nullptr);

    bool onImportPage() const { return _onImport; }
    QWidget* topPage() const { return _top; }
    QWidget* importPage() const { return _import; }
    double topOpacity() const;
    double importOpacity() const;

    void openImport();
    void backToTop();

signals:
    void chosen(AddChoice choice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setProgress(double t);

    QWidget* _top;
    QWidget* _import;
    QGraphicsOpacityEffect* _topFade;
    QGraphicsOpacityEffect* _importFade;
    QVariantAnimation* _switch;
    bool _onImport = false;
    double _progress = 0;
};

// Shows the sheet over the window of `context`; once it has closed, runs the chosen row against
// that context. Completes when that work is done.
QCoro::Task<> showAddSheet(QWidget* context, ProviderContainer& container, AddSheetOptions options = {});

}  // namespace vellis
