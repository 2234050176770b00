#include "widgets/app/window_host.h"

#include "base/app/twips.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

struct MdiWindowHost::Registry {
    QHash<QString, QPointer<QWidget>> windows;
};

MdiWindowHost::MdiWindowHost(QWidget* mainWindow, QMdiArea* area)
    : m_registry(std::make_unique<Registry>()), m_main(mainWindow), m_area(area)
{
}

MdiWindowHost::~MdiWindowHost() = default;

QWidget* MdiWindowHost::find(const QString& key) const
{
    const auto it = m_registry->windows.constFind(key);
    if (it == m_registry->windows.constEnd())
        return nullptr;
    return it->data();
}

void MdiWindowHost::frame(const QString& key, QWidget* window, WindowFrame frame)
{
    m_registry->windows.insert(key, window);
    if (InWorkspace(frame) && m_area) {
        auto* sub = new QMdiSubWindow(m_area);
        sub->setWidget(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (HasCloseBox(frame))
            flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
        sub->setWindowFlags(flags);
        // Fixed border: the frame takes the window's own fixed size.
        sub->setOption(QMdiSubWindow::RubberBandResize, false);
        sub->setWindowTitle(window->windowTitle());
        QObject::connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        QObject::connect(window, &QObject::destroyed, sub, [sub] { sub->close(); });
        m_area->addSubWindow(sub, flags);
        sub->adjustSize();
        sub->setFixedSize(sub->sizeHint());
        sub->hide();
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::MSWindowsFixedSizeDialogHint;
        if (HasCloseBox(frame))
            flags |= Qt::WindowCloseButtonHint;
        window->setParent(m_main, flags);
        window->setFixedSize(window->size());
    }
}

void MdiWindowHost::show(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // OpenWindow() calls Load() after frame(), and Load() may change the window's size, so the
        // frame is measured again.
        sub->setFixedSize(sub->sizeHint());
        window->show();
    }
    activate(window);
}

void MdiWindowHost::activate(QWidget* window)
{
    if (!window)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        sub->show();
        if (m_area)
            m_area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void MdiWindowHost::placeChildWindow(QWidget* window)
{
    if (!window)
        return;
    // The main window's own left and top edges on the screen, plus 100 and
    // 200 twips; a child takes them as positions in the workspace.
    const QPoint origin = m_main ? m_main->frameGeometry().topLeft() : QPoint(0, 0);
    const QPoint place = origin + QPoint(TwipsToPixels(100), TwipsToPixels(200));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->move(place);
    else
        window->move(place);
}

void MdiWindowHost::closeAll()
{
    const auto windows = m_registry->windows.values();
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            sub->close();
        else
            window->close();
    }
}

QWidget* MdiWindowHost::mainWidget() const
{
    return m_main;
}
