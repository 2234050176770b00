#pragma once

#include "widgets/app/app_context.h"
#include "widgets/app/pellora_window.h"
#include "widgets/app/window_host.h"

#include <QEventLoop>
#include <QPointer>
#include <QString>

#include <functional>

// The one way to open a window. Each window class is open at most once; it is
// registered under its form name (W::FormName, also its objectName()). W
// derives from PelloraWindow and is constructible from AppContext&. Both
// ways take the context, the frame, then what is handed to a new window.
//
// A window that its opener tells what to show (the group whose clients it
// lists) names that value W::Opening and takes it twice: prepare(opening)
// before a new one loads, and Reopened(opening) when it is open already;
// windows hand each other nothing else.

namespace WindowOpening {

// The steps of OpenWindow: an open W is given to reopen, which says whether
// it loaded again; a new one to prepare before it loads.
template <class W>
W* Open(AppContext& context, WindowFrame frame, const std::function<void(W&)>& prepare,
        const std::function<bool(W&)>& reopen)
{
    const QString key = QString::fromLatin1(W::FormName);
    if (auto* open = qobject_cast<W*>(context.host->find(key))) {
        // Closed while an operation of it waited, and opened again before it
        // ended: it is wanted, so it stays.
        open->operation().withdrawClose();
        if (reopen && reopen(*open))
            context.host->placeChildWindow(open);
        context.host->activate(open);
        return open;
    }
    auto* window = new W(context);
    if (prepare)
        prepare(*window);
    context.host->frame(key, window, frame);
    window->Load();
    context.host->placeChildWindow(window);
    context.host->show(window);
    return window;
}

} // namespace WindowOpening

// Opens W: an open one is brought to the front, keeping its state and its
// place; otherwise a new one is created, handed to prepare, framed, loaded,
// placed where the host places a child window (PlaceChildWindow) and shown.
// Returns at once.
template <class W>
W* OpenWindow(AppContext& context, WindowFrame frame, const std::function<void(W&)>& prepare = {})
{
    return WindowOpening::Open<W>(context, frame, prepare, {});
}

// Opens W for what it is to show: a new W gets prepare(opening) before it
// loads; an open one gets Reopened(opening), which returns whether it loaded
// again (for another group or client, say): it is then placed as a new one
// is, while one merely brought to the front keeps its place.
template <class W>
W* OpenWindow(AppContext& context, WindowFrame frame, const typename W::Opening& opening)
{
    return WindowOpening::Open<W>(
        context, frame, [&opening](W& window) { window.prepare(opening); },
        [&opening](W& window) { return window.Reopened(opening); });
}

// The modal path: opens W as a window of its own over the program (which
// takes no input meanwhile), placed as OpenWindow places it, and returns
// once it has closed, as a modal box does. An open W is brought to the front
// instead. A modal window is never a child: frame says only whether its
// caption bar has a close box.
template <class W>
void OpenModalWindow(AppContext& context, WindowFrame frame = WindowFrame::Own,
                     const std::function<void(W&)>& prepare = {})
{
    const QString key = QString::fromLatin1(W::FormName);
    if (auto* open = qobject_cast<W*>(context.host->find(key))) {
        open->operation().withdrawClose();
        context.host->activate(open);
        return;
    }
    QPointer<W> window = new W(context);
    if (prepare)
        prepare(*window);
    context.host->frame(key, window, HasCloseBox(frame) ? WindowFrame::Own : WindowFrame::OwnNoCloseBox);
    window->setWindowModality(Qt::ApplicationModal);
    window->Load();
    if (!window)
        return;
    context.host->placeChildWindow(window);
    context.host->show(window);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (window)
        loop.exec(QEventLoop::DialogExec);
}
