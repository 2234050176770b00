#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// How a window is framed: a child in the main window's workspace or a window
// of its own, with or without the caption bar's close button (a window
// without one closes from its own buttons).
enum class WindowFrame { Child, ChildNoCloseBox, Own, OwnNoCloseBox };

constexpr bool InWorkspace(WindowFrame frame)
{
    return frame == WindowFrame::Child || frame == WindowFrame::ChildNoCloseBox;
}
constexpr bool HasCloseBox(WindowFrame frame)
{
    return frame == WindowFrame::Child || frame == WindowFrame::Own;
}

// Keeps each window at most once, frames new ones in the main window and
// brings an open one to the front.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The open window registered under key, or nullptr.
    virtual QWidget* find(const QString& key) const = 0;
    // Frames a new window (hidden until show), registers it under key and
    // forgets it when it is destroyed.
    virtual void frame(const QString& key, QWidget* window, WindowFrame frame) = 0;
    // Shows a framed window (modeless) and activates it.
    virtual void show(QWidget* window) = 0;
    // Brings an open window to the front and activates it.
    virtual void activate(QWidget* window) = 0;
    // PlaceChildWindow: the main window's left edge plus 100 twips, its top
    // edge plus 200 twips, both on the screen (taken as workspace positions
    // for a child).
    virtual void placeChildWindow(QWidget* window) = 0;
    // Closes every open child window, each with its own close handling.
    virtual void closeAll() = 0;
    // The main window (owner of modal windows); may be null in tests.
    virtual QWidget* mainWidget() const = 0;

    // Runs a ribbon command by id (windows that open other windows use it).
    virtual void dispatch(int commandId) { (void)commandId; }

    // The outcome of an operation whose window was closed before it could
    // show it (a quick send closed while the device had the message): the
    // main window shows it and the log keeps it.
    virtual void tellOutcome(const QString& text) { (void)text; }
};

// The host over a QMdiArea; used by the main window and by window tests.
class MdiWindowHost : public WindowHost {
public:
    MdiWindowHost(QWidget* mainWindow, QMdiArea* area);
    ~MdiWindowHost() override;

    QWidget* find(const QString& key) const override;
    void frame(const QString& key, QWidget* window, WindowFrame frame) override;
    void show(QWidget* window) override;
    void activate(QWidget* window) override;
    void placeChildWindow(QWidget* window) override;
    void closeAll() override;
    QWidget* mainWidget() const override;

    // Keeps the outcomes told (for the main window, which shows them, and
    // for tests).
    void tellOutcome(const QString& text) override { m_outcomes.append(text); }
    const QStringList& toldOutcomes() const { return m_outcomes; }

    QMdiArea* area() const { return m_area; }

private:
    // The open windows by key (Qt's containers stay out of this header).
    struct Registry;
    std::unique_ptr<Registry> m_registry;
    QWidget* m_main;
    QMdiArea* m_area;
    QStringList m_outcomes;
};
