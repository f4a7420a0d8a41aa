#include "features/notes/search/SearchScreen.h"

#include "base/framework/RunDetached.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/reading/ReadingTexts.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/note/NoteCard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr double kSearchIconSize = 18;

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Theme::of(this).colors.hairline);
    }
};

}  // namespace

SearchScreen::SearchScreen(ProviderContainer& container, TimerFactory& timers, QWidget* parent)
    : QWidget(parent), _container(container), _timers(timers), _field(new QLineEdit(this)) {
    const VellisTheme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int pad = int(theme.space.sm);
    row->setContentsMargins(pad, pad, int(theme.space.lg), pad);
    row->setSpacing(pad);
    auto* back = new HeaderButton(VellisIcons::back(), QString(), header);
    back->setAccessibleName(QStringLiteral("Back"));
    connect(back, &QAbstractButton::clicked, this, [this] { _container.read(appRouterProvider)->pop(); });
    row->addWidget(back);
    row->addWidget(new VellisIcon(VellisIcons::search(), kSearchIconSize, theme.colors.muted, header));
    _field->setFrame(false);
    _field->setPlaceholderText(QString::fromUtf8(readingtexts::searchHint));
    _field->setFont(theme.type.body.font(Theme::instance().textScale()));
    _field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = _field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.colors.ink);
    palette.setColor(QPalette::PlaceholderText, theme.colors.muted);
    _field->setPalette(palette);
    row->addWidget(_field, 1);
    column->addWidget(header);
    column->addWidget(new Divider(this));
    connect(_field, &QLineEdit::textChanged, this, &SearchScreen::textChanged);
    connect(_container.read(selectedNoteProvider).get(), &StateNotifier::changed, this,
            &SearchScreen::render);

    render();
    new GrainOverlay(this);
}

SearchScreen::~SearchScreen() {
    _debounce.reset();
    if (!_query.isEmpty()) _container.invalidate(searchProvider, _query);
}

void SearchScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _field->setFocus(Qt::OtherFocusReason);
}

void SearchScreen::textChanged() {
    const QPointer<SearchScreen> self(this);
    _debounce = _timers.singleShot(kDebounceMs, [self] {
        if (self) self->applyQuery();
    });
}

void SearchScreen::applyQuery() {
    _debounce.reset();
    const QString next = _field->text().trimmed();
    if (next == _query) return;
    const QString left = std::exchange(_query, next);
    _search.reset();
    if (!left.isEmpty()) _container.invalidate(searchProvider, left);
    if (!_query.isEmpty())
        _search = std::make_unique<FamilyEntryWatch<QList<Note>, QString>>(_container, searchProvider, _query,
                                                                           [this] { render(); });
    render();
}

void SearchScreen::render() {
    if (_query.isEmpty()) {
        showResults(new EmptyView(QString::fromUtf8(readingtexts::searchEmpty)));
        return;
    }
    const AsyncValue<QList<Note>> state = _search->state();
    if (state.isLoading()) {
        showResults(new LoadingView);
    } else if (state.hasError()) {
        showResults(new ErrorView(state.error().message));
    } else if (state.valueOrNull()->isEmpty()) {
        showResults(new EmptyView(QString::fromUtf8(readingtexts::noMatches)));
    } else {
        showCards(*state.valueOrNull());
    }
}

void SearchScreen::showResults(QWidget* view) {
    if (_results) {
        layout()->removeWidget(_results);
        _results->hide();
        _results->deleteLater();
    }
    _results = view;
    static_cast<QVBoxLayout*>(layout())->addWidget(view, 1);
    if (auto* grain = findChild<GrainOverlay*>()) grain->raise();
}

void SearchScreen::showCards(const QList<Note>& notes) {
    QStringList order;
    for (const Note& note : notes) order << note.id;
    const std::optional<QString> selected =
        isExpanded(this) ? _container.read(selectedNoteProvider)->state() : std::nullopt;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, int(Theme::of(this).space.sm), 0, int(Theme::of(this).space.sm));
    rows->setSpacing(0);
    ProviderContainer* container = &_container;
    for (const Note& note : notes) {
        const NoteCardContent content{note.title, note.preview, note.listTime, false, selected == note.id};
        NoteCardActions actions;
        const QPointer<SearchScreen> self(this);
        actions.onTap = [self, container, id = note.id, order] {
            if (self) runDetached(openNote(self, *container, id, order));
        };
        auto* card = new NoteCard(content, std::move(actions), nullptr, list);
        card->setObjectName(note.id);
        rows->addWidget(card);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    showResults(scroll);
}

QList<NoteCard*> SearchScreen::cards() const {
    return _results ? _results->findChildren<NoteCard*>() : QList<NoteCard*>();
}

void SearchScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
