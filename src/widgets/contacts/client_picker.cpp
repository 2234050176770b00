#include "widgets/contacts/client_picker.h"

#include "base/browse/rowset.h"
#include "widgets/app/window_host.h"
#include "widgets/app/window_open.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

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
        readList(std::nullopt);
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

void CListftm1::Pick(AppContext& context, QLineEdit* phoneBox, PhoneReceiver receiver)
{
    OpenModalWindow<CListftm1>(context, [&](CListftm1& picker) {
        picker.setPhoneBox(phoneBox);
        picker.setPhoneReceiver(std::move(receiver));
    });
}
