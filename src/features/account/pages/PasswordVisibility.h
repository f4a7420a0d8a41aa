#pragma once

#include <QObject>

namespace vellis {

// The one "show passwords" switch of a page: every masked field of the page follows it, and any
// of their eye buttons flips it.
class PasswordVisibility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool visible() const { return _visible; }
    void toggle() {
        _visible = !_visible;
        emit changed(_visible);
    }

signals:
    void changed(bool visible);

private:
    bool _visible = false;
};

}  // namespace vellis
