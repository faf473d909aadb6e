#pragma once
#include "DenominationCounter.h"
#include "ShiftListScreenModel.h"
#include "ShiftReportModel.h"
#include "ShiftScreenModel.h"
#include <QtQml/qqml.h>

struct ShiftScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ShiftScreenModel)
    QML_NAMED_ELEMENT(ShiftScreenModel)
};
struct ShiftListScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ShiftListScreenModel)
    QML_NAMED_ELEMENT(ShiftListScreenModel)
};
struct ShiftReportModelForeign {
    Q_GADGET
    QML_FOREIGN(ShiftReportModel)
    QML_NAMED_ELEMENT(ShiftReportModel)
};
struct DenominationCounterForeign {
    Q_GADGET
    QML_FOREIGN(DenominationCounter)
    QML_NAMED_ELEMENT(DenominationCounter)
    QML_UNCREATABLE("made by its screen model")
};
