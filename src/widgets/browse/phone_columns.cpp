#include "widgets/browse/phone_columns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <utility>

void KeepPhoneColumnsWhole(QTableView* view, std::function<bool(int section)> isPhone)
{
    QHeaderView* header = view->horizontalHeader();
    const int phoneWidth = view->fontMetrics().horizontalAdvance(QStringLiteral("+000000000000000")) + 16;
    auto widen = [header, isPhone, phoneWidth] {
        for (int c = 0; c < header->count(); ++c) {
            if (isPhone(c) && header->sectionSize(c) < phoneWidth)
                header->resizeSection(c, phoneWidth);
        }
    };
    widen();
    QObject::connect(header, &QHeaderView::sectionResized, view,
                     [header, isPhone, phoneWidth](int section, int, int size) {
                         if (isPhone(section) && size < phoneWidth)
                             header->resizeSection(section, phoneWidth);
                     });
    if (QAbstractItemModel* model = view->model()) {
        // A reset model comes with sections of the default width.
        QObject::connect(model, &QAbstractItemModel::modelReset, view, widen);
        QObject::connect(model, &QAbstractItemModel::columnsInserted, view, widen);
    }
}

bool NamesAPhone(const QString& name)
{
    return name.endsWith(QLatin1String("tel"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String("phone"), Qt::CaseInsensitive);
}
