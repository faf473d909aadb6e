#pragma once
#include "PrinterSettingsScreenModel.h"
#include <QtQml/qqml.h>

struct PrinterSettingsScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(PrinterSettingsScreenModel)
    QML_NAMED_ELEMENT(PrinterSettingsScreenModel)
};
