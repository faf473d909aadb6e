#pragma once
#include "PosScreenModel.h"
#include <QtQml/qqml.h>

struct PosScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(PosScreenModel)
    QML_NAMED_ELEMENT(PosScreenModel)
};
