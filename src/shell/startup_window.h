#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QTimer;

// The start-up window: a borderless picture shown for 1000 ms before the
// main window. The time is counted by a precise timer from the moment the
// picture is first on the screen (from the show, should no paint come).
class StartupWindow : public QWidget {
    Q_OBJECT
public:
    // The window's form name, its objectName().
    static constexpr char FormName[] = "Flash";

    // showMain runs once, at the timer's single tick.
    explicit StartupWindow(std::function<void()> showMain, QWidget* parent = nullptr);

    QTimer* timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Timer1_Timer();

    std::function<void()> m_showMain;
    QTimer* m_timer;
    QPixmap m_picture; // drawn once, so the first paint takes no time
    bool m_painted = false;
};
