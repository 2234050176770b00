#pragma once

#include <QObject>

#include <functional>
#include <map>

// Runs actions at chosen yields of the event loop: a call that re-posts
// itself runs once per yield (YieldToEvents processes the events posted
// before it), counting them.
//
//     YieldScript yields;
//     yields.actions[3] = [&] { window->stopPressed(); }; // at the third yield
//     yields.arm();
//     ... run the operation ...
//     yields.disarm();
class YieldScript : public QObject {
public:
    std::map<int, std::function<void()>> actions;
    std::function<void()> everyYield;
    int yields = 0;

    void arm()
    {
        m_armed = true;
        post();
    }
    void disarm() { m_armed = false; }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            this, [this] { step(); }, Qt::QueuedConnection);
    }
    void step()
    {
        if (!m_armed)
            return;
        ++yields;
        if (everyYield)
            everyYield();
        if (auto it = actions.find(yields); it != actions.end())
            it->second();
        post();
    }
    bool m_armed = false;
};
