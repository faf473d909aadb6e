#pragma once
#include "Gstr1ExportModel.h"
#include "OrdersScreenModel.h"
#include <QtQml/qqml.h>
#include "CreditNoteModel.h"

struct CreditNoteModelForeign {
    Q_GADGET
    QML_FOREIGN(CreditNoteModel)
    QML_NAMED_ELEMENT(CreditNoteModel)
    QML_UNCREATABLE("Made by the orders register")
};

struct OrdersScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(OrdersScreenModel)
    QML_NAMED_ELEMENT(OrdersScreenModel)
};

struct Gstr1ExportModelForeign {
    Q_GADGET
    QML_FOREIGN(Gstr1ExportModel)
    QML_NAMED_ELEMENT(Gstr1ExportModel)
};
