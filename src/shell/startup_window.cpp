#include "shell/startup_window.h"

#include "base/app/product.h"
#include "base/app/twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

StartupWindow::StartupWindow(std::function<void()> showMain, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_showMain(std::move(showMain)),
      m_timer(new QTimer(this))
{
    setObjectName(QLatin1String(FormName));
    setAccessibleName(AppTitle());
    setFixedSize(TwipsToPixelSize(9165, 6225));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    const qreal ratio = devicePixelRatioF();
    m_picture = QPixmap(size() * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&m_picture);
        QSvgRenderer(QStringLiteral(":/resources/splash.svg")).render(&painter, rect());
    }
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    m_timer->setSingleShot(true);
    // A coarse timer may fire 5 % early or late.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &StartupWindow::Timer1_Timer);
}

void StartupWindow::showEvent(QShowEvent*)
{
    if (!m_painted && !m_timer->isActive())
        m_timer->start();
}

void StartupWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    if (!m_painted && m_showMain) {
        // The second counts from here: the picture is on the screen.
        m_painted = true;
        m_timer->start();
    }
}

void StartupWindow::Timer1_Timer()
{
    m_timer->stop();
    hide();
    close();
    if (!m_showMain)
        return;
    // The main window is made once the hidden picture has left the screen:
    // its loading would keep it standing otherwise.
    QTimer::singleShot(0, qApp, [showMain = std::move(m_showMain)] { showMain(); });
    m_showMain = nullptr;
}
