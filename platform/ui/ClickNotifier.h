#pragma once

#include <QObject>

class QWidget;

namespace quillery {

// Gives a widget without a click of its own, such as a link label, a
// clicked() signal: a left-button press on it followed by the release over
// it, as a push button takes a click.
class ClickNotifier : public QObject {
    Q_OBJECT

public:
    // Watches `widget` and belongs to it.
    explicit ClickNotifier(QWidget* widget);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    bool m_pressed = false;
};

} // namespace quillery
