/*
 * Makes SplashModel available to QML under its own name.
 */
#pragma once
#include "SplashModel.h"
#include <QtQml/qqml.h>

struct SplashModelForeign {
    Q_GADGET
    QML_FOREIGN(SplashModel)
    QML_NAMED_ELEMENT(SplashModel)
};
