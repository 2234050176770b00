#pragma once

#include "widgets/app/app_context.h"
#include "widgets/app/window_host.h"

#include <QString>
#include <functional>

// Opens the one window of its kind: an open window is brought to the front
// and keeps its state; otherwise a new one is created, framed, loaded (its
// Load() places itself and reads its lists) and shown.
// W must be constructible from AppContext& and have a public Load().
template <class W>
W* OpenWindow(AppContext& context, const QString& key, const WindowFrame& frame)
{
    if (auto* open = qobject_cast<W*>(context.host->find(key))) {
        context.host->activate(open);
        return open;
    }
    auto* window = new W(context);
    context.host->frame(key, window, frame);
    window->Load();
    context.host->show(window);
    return window;
}
