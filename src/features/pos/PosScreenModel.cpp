#include "pos/PosScreenModel.h"
#include "lists/CartLinesModel.h"
#include "lists/CategoryStripModel.h"
#include "lists/TillGridModel.h"
#include "providers/CartProvider.h"
#include "providers/PosController.h"

PosScreenModel::PosScreenModel(QObject *parent)
    : ScreenModel(parent), m_cart(new CartProvider(this)), m_controller(new PosController(this)),
      m_cartLines(new CartLinesModel(m_cart, this))
{
}

PosScreenModel::~PosScreenModel()
{
    // The views over the cart and controller go first.
    delete m_grid;
    delete m_categories;
    delete m_cartLines;
}

void PosScreenModel::setProducts(ProductProvider *products)
{
    delete m_grid;
    delete m_categories;
    m_grid = new TillGridModel(m_controller, products, m_cart, this);
    m_categories = new CategoryStripModel(m_controller, products, this);
    emit changed();
}
