#include "features/notes/player/RecordingSection.h"

#include "base/framework/RunDetached.h"
#include "features/notes/player/AudioPlayerTexts.h"
#include "features/notes/player/PlayerButtons.h"
#include "features/notes/player/PlayerFormat.h"
#include "features/notes/player/RecordingPill.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/Toast.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kCloudOffDiameter = 32;
constexpr double kCloudOffIconSize = 18;

bool sameRecording(const Note& a, const Note& b) {
    return a.id == b.id && a.audioPath == b.audioPath && a.audioBackupId == b.audioBackupId;
}

}  // namespace

RecordingSection::RecordingSection(Note note, std::shared_ptr<AudioPlayerController> player,
                                   RecordingSources sources, QWidget* parent)
    : QWidget(parent), _note(std::move(note)), _player(std::move(player)), _sources(std::move(sources)) {
    setObjectName(QStringLiteral("RecordingSection"));
    const VellisTheme theme = Theme::of(this);
    _pill = new RecordingPill(this);
    _cloudOff =
        new PlayerIconButton(VellisIcons::cloudOff(), kCloudOffDiameter, kCloudOffIconSize, false, this);
    _retry = new PlainTextBlock(playertexts::downloadFailed, theme.type.bodySmall, theme.colors.muted, this);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(theme.space.sm));
    row->addWidget(_pill);
    row->addWidget(_cloudOff);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(theme.space.xs));
    column->addLayout(row);
    column->addWidget(_retry);

    connect(_pill, &QAbstractButton::clicked, this, &RecordingSection::onPill);
    connect(_cloudOff, &QAbstractButton::clicked, this, [this] {
        if (const auto reason = skipReason()) runDetached(explainSkip(*reason));
    });
    if (_sources.backupFacts)
        connect(_sources.backupFacts.get(), &StateNotifier::changed, this, &RecordingSection::render);
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { _retry->setColor(Theme::of(this).colors.muted); });
    resolve();
}

void RecordingSection::setNote(Note note) {
    const bool sameOne = sameRecording(note, _note);
    _note = std::move(note);
    if (sameOne) {
        render();
        return;
    }
    _state = State{};
    resolve();
}

void RecordingSection::resolve() {
    State next = _state;
    next.localPath = _sources.localPath ? _sources.localPath(_note) : std::nullopt;
    next.fileBytes.reset();
    if (next.localPath) {
        const QFileInfo file(*next.localPath);
        // A length that cannot be read leaves the size unknown, which hides the skip reason.
        if (file.isFile()) next.fileBytes = file.size();
    }
    next.resolved = true;
    _state = next;
    render();
}

std::optional<AudioBackupSkipReason> RecordingSection::skipReason() const {
    const BackupFacts facts = _sources.backupFacts ? _sources.backupFacts->state() : BackupFacts{};
    return backupSkipReason(facts, _note.audioBackupId.has_value(), _state.fileBytes);
}

void RecordingSection::render() {
    const bool visible = _state.resolved && (_state.localPath || _note.audioBackupId);
    setVisible(visible);
    if (!visible) return;
    if (_state.localPath) {
        const QString duration = _note.audioDurationMs
                                     ? playerDurationText(std::chrono::milliseconds(*_note.audioDurationMs))
                                     : QString();
        _pill->setContent(VellisIcons::play(), playertexts::playRecording, duration, false);
    } else if (_state.downloading) {
        _pill->setContent(VellisIcons::arrowDown(), playertexts::downloading, QString(), true);
    } else {
        _pill->setContent(VellisIcons::arrowDown(), playertexts::downloadRecording,
                          recordingSizeLabel(_note.audioBackupBytes).value_or(QString()), false);
    }
    _cloudOff->setVisible(_state.localPath && skipReason().has_value());
    _retry->setVisible(!_state.localPath && _state.downloadFailed);
}

void RecordingSection::onPill() {
    if (_state.localPath) {
        runDetached(playFrom(*_state.localPath));
        return;
    }
    if (_state.downloading) return;
    runDetached(download());
}

QCoro::Task<> RecordingSection::playFrom(QString path) {
    const QPointer<RecordingSection> self(this);
    auto player = _player;
    const Note note = _note;
    const bool played = co_await player->playNote(note.id, note.title, path);
    if (!played && self) showVellisToast(playertexts::playFailed);
}

QCoro::Task<> RecordingSection::download() {
    const QPointer<RecordingSection> self(this);
    const Note note = _note;
    auto fetch = _sources.download;
    auto player = _player;
    _state.downloading = true;
    _state.downloadFailed = false;
    render();
    std::optional<QString> restored;
    bool failed = false;
    try {
        restored = co_await fetch(note);
    } catch (...) {
        failed = true;
    }
    // Gone, or following another note by now: nothing of this download is shown.
    if (!self || !sameRecording(self->_note, note)) co_return;
    _state.downloading = false;
    if (failed) {
        _state.downloadFailed = true;
        render();
        co_return;
    }
    _state.localPath = restored;
    render();
    if (!restored) co_return;
    const bool played = co_await player->playNote(note.id, note.title, *restored);
    if (!played && self) showVellisToast(playertexts::playFailed);
}

QCoro::Task<> RecordingSection::explainSkip(AudioBackupSkipReason reason) {
    if (reason == AudioBackupSkipReason::fileTooLarge)
        co_await showInfoDialog(this, playertexts::fileTooLargeTitle, playertexts::fileTooLargeMessage);
    else
        co_await showInfoDialog(this, playertexts::storageFullTitle, playertexts::storageFullMessage);
}

}  // namespace vellis
