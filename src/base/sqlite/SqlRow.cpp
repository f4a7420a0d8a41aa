#include "base/sqlite/SqlRow.h"

namespace vellis {

namespace {
const SqlValue kNull;
}

int SqlRow::indexOf(const QString& column) const {
    for (size_t i = 0; i < _columns->size(); ++i) {
        if ((*_columns)[i] == column) return int(i);
    }
    return -1;
}

const SqlValue& SqlRow::value(int index) const {
    return index < 0 || index >= int(_values.size()) ? kNull : _values[size_t(index)];
}

QString SqlRow::text(int index) const {
    const SqlValue& v = value(index);
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 17);
    if (const auto* b = std::get_if<QByteArray>(&v)) return QString::fromUtf8(*b);
    return {};
}

qint64 SqlRow::integer(int index) const {
    const SqlValue& v = value(index);
    if (const auto* i = std::get_if<qint64>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return qint64(*d);
    if (const auto* s = std::get_if<QString>(&v)) return s->toLongLong();
    return 0;
}

double SqlRow::real(int index) const {
    const SqlValue& v = value(index);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<qint64>(&v)) return double(*i);
    if (const auto* s = std::get_if<QString>(&v)) return s->toDouble();
    return 0.0;
}

}  // namespace vellis
