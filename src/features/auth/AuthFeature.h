/*
 * Makes the sign-in and registration models known to QML; their abstract base is named too, as a
 * type QML cannot create.
 */
#pragma once
#include "AuthScreenModel.h"
#include <QtQml/qqml.h>

struct AuthScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(AuthScreenModel)
    QML_NAMED_ELEMENT(AuthScreenModel)
    QML_UNCREATABLE("The base of the sign-in and registration models")
};
struct LoginScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(LoginScreenModel)
    QML_NAMED_ELEMENT(LoginScreenModel)
};
struct RegisterScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(RegisterScreenModel)
    QML_NAMED_ELEMENT(RegisterScreenModel)
};
