#pragma once

#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace vellis {

class ProviderContainer;
class SettingsHeader;
class TopScrollFade;

// Where a settings page's back goes: in the pane, the pane stack loses its top entry; as a page of
// its own, the router pops it, or goes to the library when there is nothing to pop.
void leaveSettingsPage(ProviderContainer& container, bool inPane);

// The frame the settings pages share: a header with the back button and the title, then the rows
// in a scrolling list under a top fade, in a column at most 800 px wide at the top left. As a
// page of its own it lies under the film grain; in the pane the reading pane supplies the grain.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 800;

    SettingsPage(ProviderContainer& container, const QString& title, bool inPane, QWidget* parent = nullptr);

    void addRow(QWidget* row);

    bool inPane() const { return _inPane; }
    ProviderContainer& container() const { return _container; }
    SettingsHeader* header() const { return _header; }
    QScrollArea* scrollArea() const { return _scroll; }
    QWidget* column() const { return _column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProviderContainer& _container;
    bool _inPane;
    SettingsHeader* _header;
    QScrollArea* _scroll;
    QWidget* _column;
    QVBoxLayout* _rows;
    TopScrollFade* _fade;
};

// A page body that scrolls under the top fade in the page colour; shared by the frame above and by
// the pages with a header of their own.
TopScrollFade* settingsScrollBody(QScrollArea* scroll, QWidget* content, QWidget* parent);

// Lays `header` over `body` in a column at the left of `page`, as wide as the page up to
// SettingsPage::maximumColumnWidth; the rest stays empty at the right.
void layOutSettingsColumn(QWidget* page, QWidget* header, QWidget* body);

}  // namespace vellis
