#pragma once

#include "widgets/app/app_context.h"
#include "widgets/app/pellora_window.h"
#include "widgets/app/window_host.h"

#include <QEventLoop>
#include <QPointer>
#include <QString>

#include <functional>

// The one way to open a window. Each window class is open at most once; it is
// registered under its class name. W derives from PelloraWindow and is
// constructible from AppContext&.

// Opens W: an open one gets Reopened() and is brought to the front, keeping
// its state; otherwise a new one is created, handed to prepare (to be told
// what to show before it loads), framed, loaded and shown. Returns at once.
template <class W>
W* OpenWindow(AppContext& context, const WindowFrame& frame, const std::function<void(W&)>& prepare = {})
{
    const QString key = QString::fromLatin1(W::staticMetaObject.className());
    if (auto* open = qobject_cast<W*>(context.host->find(key))) {
        // Closed while an operation of it waited, and opened again before it
        // ended: it is wanted, so it stays.
        open->operation().withdrawClose();
        open->Reopened();
        context.host->activate(open);
        return open;
    }
    auto* window = new W(context);
    if (prepare)
        prepare(*window);
    context.host->frame(key, window, frame);
    window->Load();
    context.host->show(window);
    return window;
}

// The modal path: opens W as a window of its own over the program (which
// takes no input meanwhile) and returns once it has closed, as a modal box
// does. An open W is brought to the front instead. frame.closeBox: whether
// its caption bar has a close button (it is never a child).
template <class W>
void OpenModalWindow(AppContext& context, const std::function<void(W&)>& prepare = {},
                     const WindowFrame& frame = WindowFrame{false, true})
{
    const QString key = QString::fromLatin1(W::staticMetaObject.className());
    if (auto* open = qobject_cast<W*>(context.host->find(key))) {
        open->operation().withdrawClose();
        context.host->activate(open);
        return;
    }
    QPointer<W> window = new W(context);
    if (prepare)
        prepare(*window);
    context.host->frame(key, window, WindowFrame{false, frame.closeBox});
    window->setWindowModality(Qt::ApplicationModal);
    window->Load();
    if (!window)
        return;
    context.host->show(window);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (window)
        loop.exec(QEventLoop::DialogExec);
}
