#include "widgets/contacts/client_picker.h"

#include "widgets/app/window_host.h"
#include "base/browse/rowset.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {
const char* const WindowKey = "CListftm1";
}

CListftm1::CListftm1(AppContext& context, QWidget* parent)
    : ClientListWindow(context, QStringLiteral("CListftm1/SortedDescending"),
                       Layout{795, 3180, 4680, 1455, QStringLiteral("Select")}, parent)
{
    setObjectName(QStringLiteral("CListftm1"));
    connect(actionButton(), &QPushButton::clicked, this, [this] { selectPressed(); });
}

void CListftm1::Load()
{
    // Centred on the screen until it is placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    runLoad([this] {
        setWindowTitle(QStringLiteral("Select Client"));
        readList(QString(), {});
        if (m_context.host)
            m_context.host->placeChildWindow(this);
    });
}

void CListftm1::setPhoneBox(QLineEdit* box)
{
    m_phoneBox = box;
}

void CListftm1::selectPressed()
{
    if (rows() && rows()->hasCurrentRow()) {
        const QString phone = rows()->currentValue(QStringLiteral("Ptel")).toString();
        if (m_phoneBox)
            m_phoneBox->setText(phone);
        if (m_receiver)
            m_receiver(phone);
    }
    closeWindow();
}

void CListftm1::closeWindow()
{
    close();
}

void CListftm1::Pick(AppContext& context, QLineEdit* phoneBox, PhoneReceiver receiver)
{
    if (auto* open = qobject_cast<CListftm1*>(context.host ? context.host->find(QString::fromLatin1(WindowKey))
                                                            : nullptr)) {
        context.host->activate(open);
        return;
    }
    QPointer<CListftm1> picker = new CListftm1(context);
    picker->setPhoneBox(phoneBox);
    picker->setPhoneReceiver(std::move(receiver));
    if (context.host) {
        context.host->frame(QString::fromLatin1(WindowKey), picker, WindowFrame{false, true});
    } else {
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowCloseButtonHint);
    }
    picker->setWindowModality(Qt::ApplicationModal);
    picker->Load();
    if (context.host)
        context.host->show(picker);
    else
        picker->show();
    // Wait here until the picker has closed, as a modal box does.
    QEventLoop loop;
    QObject::connect(picker, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (picker)
        loop.exec(QEventLoop::DialogExec);
}
