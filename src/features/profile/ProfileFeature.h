#pragma once
#include "ProfileScreenModel.h"
#include <QtQml/qqml.h>

struct ProfileScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ProfileScreenModel)
    QML_NAMED_ELEMENT(ProfileScreenModel)
};
struct EditProfileScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(EditProfileScreenModel)
    QML_NAMED_ELEMENT(EditProfileScreenModel)
};
