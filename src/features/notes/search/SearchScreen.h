#pragma once

#include "base/framework/TimerFactory.h"
#include "core/data/model/Note.h"
#include "features/notes/reading/FamilyEntryWatch.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QScrollArea;

namespace vellis {

class NoteCard;

// Finds notes as the person types: the trimmed text becomes the query 200 ms after the last
// change, and until then the results of the previous query stay. Results are note cards in rank
// order; one opens with every result as the order to step through. Queries left behind are
// dropped from the container, so a long session does not keep every result list.
class SearchScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 200;

    SearchScreen(ProviderContainer& container, TimerFactory& timers = QtTimerFactory::instance(),
                 QWidget* parent = nullptr);
    ~SearchScreen() override;

    QLineEdit* field() const { return _field; }
    const QString& query() const { return _query; }
    // What the results area shows: a loading, error or empty view, or the list of cards.
    QWidget* results() const { return _results; }
    QList<NoteCard*> cards() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void textChanged();
    void applyQuery();
    void render();
    void showResults(QWidget* view);
    void showCards(const QList<Note>& notes);

    ProviderContainer& _container;
    TimerFactory& _timers;
    std::unique_ptr<Timer> _debounce;
    QLineEdit* _field;
    QString _query;
    std::unique_ptr<FamilyEntryWatch<QList<Note>, QString>> _search;
    QWidget* _results = nullptr;
};

}  // namespace vellis
