/*
 * Shows the start-up picture centred on the primary screen, then gives way to the main window. The
 * constructor starts the timer, so the delay runs from construction and not from show(). On the
 * tick the window closes first and then calls back into the code that opens the main window.
 */
#include "shell/flash.h"

#include "base/app/product.h"
#include "base/app/twips.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

Flash::Flash(std::function<void()> showMain, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_showMain(std::move(showMain)),
      m_timer(new QTimer(this)), m_picture(new QSvgRenderer(QStringLiteral(":/resources/splash.svg"), this))
{
    setObjectName(QStringLiteral("Flash"));
    setAccessibleName(AppTitle());
    setFixedSize(TwipsSize(9165, 6225));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Flash::Timer1_Timer);
    m_timer->start();
}

void Flash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_picture->render(&painter, rect());
}

void Flash::Timer1_Timer()
{
    m_timer->stop();
    hide();
    close();
    if (m_showMain) {
        // Emptying the member before the call means a re-entry finds nothing to run. The explicit
        // nullptr is needed because a moved-from std::function may still hold something.
        auto showMain = std::move(m_showMain);
        m_showMain = nullptr;
        showMain();
    }
}
