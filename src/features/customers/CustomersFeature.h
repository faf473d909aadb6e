/*
 * Registers four model classes with QML through foreign gadgets, which keeps the registration
 * apart from the class declarations. QML can create the two screen models itself; it gets the
 * editor and row models only from C++.
 */
#pragma once
#include "CustomerDetailModel.h"
#include "CustomerListScreenModel.h"
#include "lists/DisplayRowsModel.h"
#include <QtQml/qqml.h>

struct CustomerListScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(CustomerListScreenModel)
    QML_NAMED_ELEMENT(CustomerListScreenModel)
};
struct CustomerDetailModelForeign {
    Q_GADGET
    QML_FOREIGN(CustomerDetailModel)
    QML_NAMED_ELEMENT(CustomerDetailModel)
};
struct CustomerEditorModelForeign {
    Q_GADGET
    QML_FOREIGN(CustomerEditorModel)
    QML_NAMED_ELEMENT(CustomerEditorModel)
    QML_UNCREATABLE("Made by the customer list")
};
struct DisplayRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(DisplayRowsModel)
    QML_NAMED_ELEMENT(DisplayRowsModel)
    QML_UNCREATABLE("Made by a screen model")
};
