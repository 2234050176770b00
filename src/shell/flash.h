#pragma once

#include <QWidget>

#include <functional>

class QSvgRenderer;
class QTimer;

// The start-up window: a borderless picture shown for 1000 ms before the
// main window.
class Flash : public QWidget {
    Q_OBJECT
public:
    // showMain runs once, at the timer's single tick.
    explicit Flash(std::function<void()> showMain, QWidget* parent = nullptr);

    QTimer* timer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Timer1_Timer();

    std::function<void()> m_showMain;
    QTimer* m_timer;
    QSvgRenderer* m_picture;
};
