#include "PosFeature.h"
#include "AppState.h"

// The till's screens come with their own issue; the model and its wiring are the base they use.
QUIVO_FEATURE(pos)
{
    features.model<PosScreenModel>([](PosScreenModel &m, AppState &app) { m.setProducts(app.products()); });
}
