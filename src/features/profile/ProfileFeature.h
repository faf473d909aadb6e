#pragma once
#include "ProfileScreenModel.h"
#include "TillSettingsModel.h"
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
struct TillSettingsModelForeign {
    Q_GADGET
    QML_FOREIGN(TillSettingsModel)
    QML_NAMED_ELEMENT(TillSettingsModel)
    QML_UNCREATABLE("Made by the profile screen")
};
