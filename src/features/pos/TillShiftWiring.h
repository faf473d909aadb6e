#pragma once
#include <QMetaObject>

class PosScreenModel;
class ShiftProvider;

// The till's links to the cashier's shift, made here so the feature and its tests make the same.
namespace TillShiftWiring {
// A drawer opened without a sale (the button or F9) is a no-sale entry of the open shift.
QMetaObject::Connection connectNoSale(PosScreenModel &till, ShiftProvider &shifts);
}
