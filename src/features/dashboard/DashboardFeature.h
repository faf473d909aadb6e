/*
 * Exposes the three dashboard models to QML under their own names through stateless gadgets, which
 * keeps the registration macros out of the models' headers.
 */
#pragma once
#include "DashboardDrawerModel.h"
#include "DashboardScreenModel.h"
#include "SalesSummaryModel.h"
#include <QtQml/qqml.h>

struct DashboardScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardScreenModel)
    QML_NAMED_ELEMENT(DashboardScreenModel)
};
struct DashboardDrawerModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardDrawerModel)
    QML_NAMED_ELEMENT(DashboardDrawerModel)
};
struct SalesSummaryModelForeign {
    Q_GADGET
    QML_FOREIGN(SalesSummaryModel)
    QML_NAMED_ELEMENT(SalesSummaryModel)
};
