#pragma once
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
