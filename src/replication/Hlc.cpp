#include "replication/Hlc.h"

#include "replication/HlcErrors.h"

#include <utility>

namespace vellis {

namespace {

constexpr qint64 kUsPerDay = 86'400'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
qint64 daysFromCivil(qint64 year, int month, int day) {
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yoe = year - era * 400;
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days) {
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

bool isLeapYear(qint64 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(qint64 year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads `count` decimal digits at `pos`, or -1.
int readDigits(const QString& text, int pos, int count) {
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (int i = pos; i < pos + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

[[noreturn]] void malformed(const char* reason) {
    throw HlcFormatException(QStringLiteral("Invalid clock text: ") + QLatin1String(reason));
}

// YYYY-MM-DDTHH:MM:SS.fffZ or YYYY-MM-DDTHH:MM:SS.ffffffZ, always UTC.
qint64 parseInstant(const QString& text) {
    constexpr const char* kBadInstant = "the instant is not an ISO-8601 UTC time with 3 or 6 fraction digits";
    const int fractionDigits = text.size() - 21;
    if (fractionDigits != 3 && fractionDigits != 6) malformed(kBadInstant);
    auto at = [&](int i, char c) { return text.at(i) == QLatin1Char(c); };
    if (!at(4, '-') || !at(7, '-') || !at(10, 'T') || !at(13, ':') || !at(16, ':') || !at(19, '.') ||
        !at(text.size() - 1, 'Z')) {
        malformed(kBadInstant);
    }
    const int year = readDigits(text, 0, 4);
    const int month = readDigits(text, 5, 2);
    const int day = readDigits(text, 8, 2);
    const int hour = readDigits(text, 11, 2);
    const int minute = readDigits(text, 14, 2);
    const int second = readDigits(text, 17, 2);
    const int fraction = readDigits(text, 20, fractionDigits);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || fraction < 0 || day > daysInMonth(year, month)) {
        malformed(kBadInstant);
    }
    const qint64 micros = fractionDigits == 3 ? qint64(fraction) * 1000 : fraction;
    return daysFromCivil(year, month, day) * kUsPerDay +
           (qint64(hour) * 3600 + minute * 60 + second) * 1'000'000 + micros;
}

int parseCounter(QStringView text) {
    if (text.isEmpty()) malformed("the counter is not hexadecimal");
    int value = 0;
    for (const QChar c : text) {
        const int digit = c.isDigit() && c.unicode() < 128                   ? c.unicode() - '0'
                          : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
                          : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                             : -1;
        if (digit < 0) malformed("the counter is not hexadecimal");
        value = value * 16 + digit;
        if (value > Hlc::kMaxCounter) malformed("the counter is above FFFF");
    }
    return value;
}

}  // namespace

Hlc::Hlc(qint64 instantUs, int counter, QString nodeId)
    : _instantUs(instantUs), _counter(counter), _nodeId(std::move(nodeId)) {
    if (counter < 0 || counter > kMaxCounter) throw OverflowException(counter);
}

Hlc Hlc::zero(const QString& nodeId) {
    return Hlc(0, 0, nodeId);
}

Hlc Hlc::parse(const QString& text) {
    const int lastColon = text.lastIndexOf(QLatin1Char(':'));
    const int instantEnd = lastColon < 0 ? -1 : text.indexOf(QLatin1Char('-'), lastColon);
    if (instantEnd < 0) malformed("no '-' after the time of day");
    const int counterEnd = text.indexOf(QLatin1Char('-'), instantEnd + 1);
    if (counterEnd < 0) malformed("no '-' after the counter");
    if (counterEnd + 1 >= text.size()) malformed("the node id is empty");
    const qint64 instant = parseInstant(text.left(instantEnd));
    const int counter = parseCounter(QStringView(text).mid(instantEnd + 1, counterEnd - instantEnd - 1));
    return Hlc(instant, counter, text.mid(counterEnd + 1));
}

QString Hlc::toString() const {
    const qint64 days = floorDiv(_instantUs, kUsPerDay);
    const qint64 inDay = _instantUs - days * kUsPerDay;
    const CivilDate date = civilFromDays(days);
    const qint64 seconds = inDay / 1'000'000;
    const qint64 micros = inDay % 1'000'000;
    const QLatin1Char zero('0');
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(date.year, 4, 10, zero)
                       .arg(date.month, 2, 10, zero)
                       .arg(date.day, 2, 10, zero)
                       .arg(seconds / 3600, 2, 10, zero)
                       .arg((seconds / 60) % 60, 2, 10, zero)
                       .arg(seconds % 60, 2, 10, zero)
                       .arg(micros / 1000, 3, 10, zero);
    if (micros % 1000 != 0) text += QStringLiteral("%1").arg(micros % 1000, 3, 10, zero);
    text += QStringLiteral("Z-%1-").arg(_counter, 4, 16, zero).toUpper();
    text += _nodeId;
    return text;
}

int Hlc::compareTo(const Hlc& other) const {
    if (_instantUs != other._instantUs) return _instantUs < other._instantUs ? -1 : 1;
    if (_counter != other._counter) return _counter < other._counter ? -1 : 1;
    return QString::compare(_nodeId, other._nodeId, Qt::CaseSensitive);
}

Hlc Hlc::increment(const Clock& wallClock) const {
    const qint64 now = wallClock.nowMs() * 1000;
    const qint64 instant = now > _instantUs ? now : _instantUs;
    const int counter = instant == _instantUs ? _counter + 1 : 0;
    if (instant - now > kMaxDriftUs) throw ClockDriftException(instant - now);
    if (counter > kMaxCounter) throw OverflowException(counter);
    return Hlc(instant, counter, _nodeId);
}

Hlc Hlc::merge(const Hlc& remote, const Clock& wallClock) const {
    const qint64 now = wallClock.nowMs() * 1000;
    if (remote._instantUs < _instantUs) return *this;
    if (remote._instantUs == _instantUs && _counter >= remote._counter) return *this;
    if (remote._nodeId == _nodeId) throw DuplicateNodeException(_nodeId);
    if (remote._instantUs - now > kMaxDriftUs) throw ClockDriftException(remote._instantUs - now);
    return Hlc(remote._instantUs, remote._counter, _nodeId);
}

}  // namespace vellis
