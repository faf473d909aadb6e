#pragma once
#include "AddProductScreenModel.h"
#include "LabelPrintModel.h"
#include "ProductDetailModel.h"
#include "ProductListScreenModel.h"
#include <QtQml/qqml.h>

struct ProductListScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ProductListScreenModel)
    QML_NAMED_ELEMENT(ProductListScreenModel)
};
struct ProductSectionRowsForeign {
    Q_GADGET
    QML_FOREIGN(ProductSectionRows)
    QML_NAMED_ELEMENT(ProductSectionRows)
    QML_UNCREATABLE("Made by the product list")
};
struct ProductDetailModelForeign {
    Q_GADGET
    QML_FOREIGN(ProductDetailModel)
    QML_NAMED_ELEMENT(ProductDetailModel)
};
struct AddProductScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(AddProductScreenModel)
    QML_NAMED_ELEMENT(AddProductScreenModel)
};
struct LabelPrintModelForeign {
    Q_GADGET
    QML_FOREIGN(LabelPrintModel)
    QML_NAMED_ELEMENT(LabelPrintModel)
    QML_UNCREATABLE("Made by the product list's label flow")
};
