#include "ScreenModel.h"

namespace {
ScreenModel::Wiring &wiring()
{
    static ScreenModel::Wiring w;
    return w;
}
}

void ScreenModel::setWiring(Wiring w) { wiring() = std::move(w); }

void ScreenModel::componentComplete()
{
    if (wiring())
        wiring()(this);
    // Bindings read the model before it was wired.
    emit changed();
}
