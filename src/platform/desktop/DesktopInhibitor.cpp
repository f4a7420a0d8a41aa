#include "platform/desktop/DesktopInhibitor.h"

#include "base/framework/RunDetached.h"
#include "platform/desktop/DesktopTexts.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <QCoro/QCoroDBusPendingCall>

#include <optional>

namespace vellis {

struct DesktopInhibitor::State {
    Kind kind;
    QDBusConnection bus;
    QString reason;
    EventLog* log;
    bool wanted = false;
    bool asking = false;
    bool loggedUnavailable = false;
    // The lock while held: the login manager's descriptor (closing it gives the lock back), or
    // the screen saver's cookie.
    QDBusUnixFileDescriptor sleepLock;
    std::optional<uint> screenCookie;

    State(Kind k, QDBusConnection b, QString r, EventLog* l)
        : kind(k), bus(std::move(b)), reason(std::move(r)), log(l) {}

    bool held() const { return sleepLock.isValid() || screenCookie.has_value(); }

    QDBusMessage inhibitCall() const {
        if (kind == Kind::sleep) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QString::fromLatin1(loginManagerService), QString::fromLatin1(loginManagerPath),
                QString::fromLatin1(loginManagerInterface), QStringLiteral("Inhibit"));
            // A "block" lock holds off suspend for as long as it is held, not only for a moment.
            call << QStringLiteral("sleep") << desktoptexts::applicationName << reason
                 << QStringLiteral("block");
            return call;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(screenSaverService), QString::fromLatin1(screenSaverPath),
            QString::fromLatin1(screenSaverInterface), QStringLiteral("Inhibit"));
        call << desktoptexts::applicationName << reason;
        return call;
    }

    // Keeps what the answer grants; false when it grants nothing usable.
    bool take(const QDBusMessage& answer) {
        const QVariant value = answer.arguments().value(0);
        if (kind == Kind::sleep) {
            sleepLock = value.value<QDBusUnixFileDescriptor>();
            return sleepLock.isValid();
        }
        if (value.typeId() != QMetaType::UInt) return false;
        screenCookie = value.toUInt();
        return true;
    }

    void giveBack() {
        if (kind == Kind::sleep) {
            sleepLock = QDBusUnixFileDescriptor();
            return;
        }
        if (!screenCookie) return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(screenSaverService), QString::fromLatin1(screenSaverPath),
            QString::fromLatin1(screenSaverInterface), QStringLiteral("UnInhibit"));
        call << *screenCookie;
        screenCookie.reset();
        // Nothing waits for the answer: a screen saver that has gone away holds nothing.
        bus.send(call);
    }

    void unavailable(const QString& why) {
        if (loggedUnavailable) return;
        loggedUnavailable = true;
        const QString what =
            kind == Kind::sleep ? QStringLiteral("sleep lock: ") : QStringLiteral("screen lock: ");
        log->log(QString::fromLatin1(unavailableEvent), what + why);
    }
};

DesktopInhibitor::DesktopInhibitor(Kind kind, QDBusConnection bus, QString reason, EventLog& log)
    : _state(std::make_shared<State>(kind, std::move(bus), std::move(reason), &log)) {}

DesktopInhibitor::~DesktopInhibitor() {
    // An answer still on its way finds nobody wanting the lock and gives it back.
    release();
}

void DesktopInhibitor::hold() {
    _state->wanted = true;
    if (_state->held() || _state->asking) return;
    if (!_state->bus.isConnected()) {
        _state->unavailable(QStringLiteral("no bus: ") + _state->bus.lastError().message());
        return;
    }
    runDetached(acquire(_state), *_state->log);
}

void DesktopInhibitor::release() {
    _state->wanted = false;
    if (_state->held()) _state->giveBack();
}

bool DesktopInhibitor::isHeld() const {
    return _state->held();
}

QCoro::Task<> DesktopInhibitor::acquire(std::shared_ptr<State> state) {
    state->asking = true;
    const QDBusMessage answer = co_await state->bus.asyncCall(state->inhibitCall());
    state->asking = false;
    if (answer.type() != QDBusMessage::ReplyMessage) {
        state->unavailable(answer.errorName() + QStringLiteral(": ") + answer.errorMessage());
        co_return;
    }
    if (!state->take(answer)) {
        state->unavailable(QStringLiteral("the answer holds no lock"));
        co_return;
    }
    // Released, or the inhibitor ended, while the desktop was answering.
    if (!state->wanted) state->giveBack();
}

}  // namespace vellis
