#pragma once

#include <QAbstractButton>

namespace vellis {

// A round button holding one icon: quiet (muted icon, no fill) or filled (the accent disc with
// the icon in the paper colour, for the large play button).
class PlayerIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PlayerIconButton(const QString& icon, int diameter, double iconSize, bool filled,
                     QWidget* parent = nullptr);

    void setIconDocument(const QString& icon);
    const QString& iconDocument() const { return _icon; }

    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    int _diameter;
    double _iconSize;
    bool _filled;
};

// A round text button: the skips, and the speed pill, which is highlighted (a soft accent pill
// with the label in the accent colour) away from normal speed and plain and muted at it.
class PlayerTextButton : public QAbstractButton {
    Q_OBJECT
public:
    PlayerTextButton(const QString& label, int height, QWidget* parent = nullptr);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlighted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _height;
    bool _highlighted = false;
};

// One line of plain text in a style and colour role, cut with an ellipsis when too long.
class PlayerTextLine : public QWidget {
    Q_OBJECT
public:
    enum class Role { Title, Time };

    PlayerTextLine(Role role, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return _text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    Role _role;
    QString _text;
};

}  // namespace vellis
