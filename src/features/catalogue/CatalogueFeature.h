#pragma once
#include "CatalogueTransferModel.h"
#include <QtQml/qqml.h>

struct CatalogueTransferModelForeign {
    Q_GADGET
    QML_FOREIGN(CatalogueTransferModel)
    QML_NAMED_ELEMENT(CatalogueTransferModel)
};
