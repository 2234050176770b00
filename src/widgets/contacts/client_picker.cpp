#include "widgets/contacts/client_picker.h"

#include "base/browse/rowset.h"
#include "widgets/app/window_open.h"

#include <QLineEdit>
#include <QPushButton>

CListftm1::CListftm1(AppContext& context, QWidget* parent)
    : ClientListWindow(context, QStringLiteral("CListftm1/SortedDescending"),
                       Layout{795, 3180, 4680, 1455, QStringLiteral("Select")}, parent)
{
    setObjectName(QStringLiteral("CListftm1"));
    connect(actionButton(), &QPushButton::clicked, this, [this] { selectPressed(); });
}

void CListftm1::Load()
{
    runLoad([this] {
        setWindowTitle(QStringLiteral("Select Client"));
        readList(std::nullopt);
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
