#include "pos/TillShiftWiring.h"
#include "pos/PosScreenModel.h"
#include "providers/ShiftProvider.h"

QMetaObject::Connection TillShiftWiring::connectNoSale(PosScreenModel &till, ShiftProvider &shifts)
{
    return QObject::connect(&till, &PosScreenModel::noSale, &shifts, &ShiftProvider::recordNoSale);
}
