#pragma once
#include "CreditNoteModel.h"
#include "OrdersScreenModel.h"
#include <QtQml/qqml.h>

struct OrdersScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(OrdersScreenModel)
    QML_NAMED_ELEMENT(OrdersScreenModel)
};
struct CreditNoteModelForeign {
    Q_GADGET
    QML_FOREIGN(CreditNoteModel)
    QML_NAMED_ELEMENT(CreditNoteModel)
    QML_UNCREATABLE("Made by the orders register")
};
