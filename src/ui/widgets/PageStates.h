#pragma once

#include <QWidget>

#include <exception>

namespace vellis {

class PlainTextBlock;

// The standard placeholders of screens waiting for data.

// A 24-pixel spinner, centred.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(QWidget* parent = nullptr);
};

// "Something went wrong." above the error's text, centred, in muted interface text.
class ErrorView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorView(const QString& errorText, QWidget* parent = nullptr);
    explicit ErrorView(const std::exception& error, QWidget* parent = nullptr);
    QString text() const;

private:
    PlainTextBlock* _text;
};

// A screen's own message ("Trash is empty.", "No matches."), centred, in muted italic body text.
class EmptyView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyView(const QString& message, QWidget* parent = nullptr);
    QString text() const;

private:
    PlainTextBlock* _text;
};

}  // namespace vellis
