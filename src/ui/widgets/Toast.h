#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vellis {

struct ToastAction {
    QString label;
    std::function<void()> onTap;
};

// Builds the small view shown before the message (a spinner, say); the toast owns it.
using ToastLeading = std::function<QWidget*(QWidget* parent)>;

inline constexpr int kToastDefaultDurationMs = 4000;

struct ToastRequest {
    QString message;
    std::optional<ToastAction> action;
    int durationMs = kToastDefaultDurationMs;
    ToastLeading leading;
};

// Shows a short message at the bottom of the registered window. The visible toast leaves at once
// and this one follows; it closes itself after its duration, also when it carries an action,
// whose callback runs at most once. Without a registered window the toast is dropped.
void showVellisToast(const QString& message, std::optional<ToastAction> action = std::nullopt,
                     int durationMs = kToastDefaultDurationMs, ToastLeading leading = {});
void showVellisToast(ToastRequest request);

// Hides the visible toast, if any.
void hideVellisToast();

}  // namespace vellis
