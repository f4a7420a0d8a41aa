#include "platform/player/MprisNowPlaying.h"

#include "platform/player/MprisAdaptors.h"

#include <QCoreApplication>
#include <QDBusMessage>

#include <utility>

namespace vellis {
namespace {

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr qlonglong usPerMs = 1000;

}  // namespace

MprisNowPlaying::MprisNowPlaying(QDBusConnection bus, EventLog& log, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _log(log) {
    new MprisRootAdaptor(this);
    _player = new MprisPlayerAdaptor(this);
}

MprisNowPlaying::~MprisNowPlaying() {
    if (!_busName.isEmpty()) _bus.unregisterService(_busName);
    if (_objectRegistered) _bus.unregisterObject(QString::fromLatin1(objectPath));
}

void MprisNowPlaying::start() {
    if (std::exchange(_started, true)) return;
    if (!_bus.isConnected()) {
        unavailable(QStringLiteral("no session bus: ") + _bus.lastError().message());
        return;
    }
    if (!_bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) {
        unavailable(QStringLiteral("the player's object path is taken on the session bus"));
        return;
    }
    _objectRegistered = true;
    if (!claimName()) {
        _bus.unregisterObject(QString::fromLatin1(objectPath));
        _objectRegistered = false;
        unavailable(QStringLiteral("the session bus refused the player's name: ") +
                    _bus.lastError().message());
    }
}

bool MprisNowPlaying::claimName() {
    // Two instances run at once only on two data folders; the second one tells itself apart the
    // way the interface asks, by its process id.
    const QString plain = QString::fromLatin1(serviceName);
    const QString instance =
        plain + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    for (const QString& name : {plain, instance}) {
        if (_bus.registerService(name)) {
            _busName = name;
            return true;
        }
    }
    return false;
}

void MprisNowPlaying::unavailable(const QString& reason) {
    _log.log(QString::fromLatin1(unavailableEvent), reason);
}

void MprisNowPlaying::attach(NowPlayingControls& controls) {
    changeAndAnnounce([&] { _controls = &controls; });
}

void MprisNowPlaying::detach(NowPlayingControls& controls) {
    if (_controls != &controls) return;
    // The player is gone, and with it whatever it had loaded.
    changeAndAnnounce([&] {
        _controls = nullptr;
        _state = NowPlayingState{};
    });
}

void MprisNowPlaying::publish(const NowPlayingState& state) {
    if (state == _state) return;
    changeAndAnnounce([&] { _state = state; });
}

void MprisNowPlaying::seeked(std::chrono::milliseconds position) {
    if (_busName.isEmpty()) return;
    emit _player->Seeked(qlonglong(position.count()) * usPerMs);
}

void MprisNowPlaying::changeAndAnnounce(const std::function<void()>& change) {
    if (_busName.isEmpty()) {
        change();
        return;
    }
    const QVariantMap before = _player->announcedProperties();
    change();
    const QVariantMap after = _player->announcedProperties();
    QVariantMap changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << playerInterface << changed << QStringList();
    _bus.send(signal);
}

}  // namespace vellis
