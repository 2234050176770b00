#include "support/window_harness.h"

#include "shell/commands.h"

#include <QPointer>

namespace {

// Commands that windows dispatch (a window opening another) run as the
// ribbon's do.
class HarnessHost : public MdiWindowHost {
public:
    HarnessHost(QWidget* main, QMdiArea* area, AppContext& context) : MdiWindowHost(main, area), m_context(context) {}
    void dispatch(int commandId) override { OpenWindowForCommand(commandId, m_context); }

private:
    AppContext& m_context;
};

} // namespace

WindowHarness::WindowHarness() : WindowHarness(DeviceProvider::Factory()) {}

WindowHarness::WindowHarness(DeviceProvider::Factory factory)
    : devices(factory ? std::move(factory) : DeviceProvider::Factory([this] {
          auto device = std::make_unique<FakeGsmDevice>();
          fake = device.get();
          return std::unique_ptr<GsmDevice>(std::move(device));
      }))
{
    main.resize(1400, 900);
    area = new QMdiArea(&main);
    area->setGeometry(0, 0, 1400, 900);
    host = std::make_unique<HarnessHost>(&main, area, context);
    context.db = &t.db();
    context.dialogsFor = [this](QWidget* window) { return dialogs.boundTo(window); };
    context.clock = &clock;
    context.devices = &devices;
    context.journal = &journal;
    context.host = host.get();
    main.show();
}

WindowHarness::~WindowHarness()
{
    host->closeAll();
    // Windows closed above are deleted from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FakeGsmDevice& WindowHarness::device()
{
    // Asking the provider runs the factory, which sets fake, so this call must precede the
    // dereference. It suits the default factory alone, since another one leaves fake null.
    devices.device();
    return *fake;
}

void WindowHarness::runCommand(int commandId)
{
    // A failed check returns from this helper, not from the calling test, which goes on running.
    QVERIFY2(OpenWindowForCommand(commandId, context), "the command opens no window");
}

void WindowHarness::runModal(const std::function<void()>& start, const std::function<void(QWidget*)>& whileOpen)
{
    bool ran = false;
    // Queued before start() because start() blocks in the modal window's own event loop, and that
    // loop is what fires the timer.
    QTimer::singleShot(0, [&] {
        ran = true;
        // The guarded pointer turns null if whileOpen gets the window deleted, so the check after
        // it never touches a dead widget.
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        whileOpen(modal);
        // A test that left it open must not hang the run.
        if (modal && modal->isVisible()) {
            qWarning("the modal window was left open");
            modal->close();
        }
    });
    start();
    QVERIFY2(ran, "the modal window returned before it was shown");
}

void WindowHarness::group(const QString& name, const QString& remark)
{
    t.exec(QStringLiteral("INSERT INTO GroupF (gname, ginfo) VALUES (?, ?)"), {name, remark});
}

void WindowHarness::client(const QString& name, const QString& phone, const QString& group)
{
    t.exec(QStringLiteral("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, ?)"), {name, phone, group});
}

QString WindowHarness::scalar(const QString& sql, const QVariantList& params)
{
    return t.db().scalar(sql, params).toString();
}

void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

QString Caption(QWidget* window, const QString& buttonName)
{
    auto* button = window->findChild<QAbstractButton*>(buttonName);
    return button ? button->text() : QStringLiteral("<missing %1>").arg(buttonName);
}

void Press(QWidget* window, const QString& buttonName)
{
    auto* button = window->findChild<QAbstractButton*>(buttonName);
    QVERIFY2(button, qPrintable(buttonName));
    QVERIFY2(button->isEnabled(), qPrintable(buttonName + QStringLiteral(" is disabled")));
    button->click();
}
