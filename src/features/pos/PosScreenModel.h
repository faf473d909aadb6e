#pragma once
#include "ScreenModel.h"

class CartLinesModel;
class CartProvider;
class CategoryStripModel;
class PosController;
class ProductProvider;
class TillGridModel;
Q_MOC_INCLUDE("lists/CartLinesModel.h")
Q_MOC_INCLUDE("lists/CategoryStripModel.h")
Q_MOC_INCLUDE("lists/TillGridModel.h")
Q_MOC_INCLUDE("providers/CartProvider.h")
Q_MOC_INCLUDE("providers/PosController.h")

// The till's screen model. The cart and the till controller live only while the till is open:
// this model creates them and they go with it (and so with the page that declares it).
class PosScreenModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(CartProvider *cart READ cart CONSTANT)
    Q_PROPERTY(PosController *controller READ controller CONSTANT)
    Q_PROPERTY(TillGridModel *grid READ grid NOTIFY changed)
    Q_PROPERTY(CategoryStripModel *categories READ categories NOTIFY changed)
    Q_PROPERTY(CartLinesModel *cartLines READ cartLines CONSTANT)
public:
    explicit PosScreenModel(QObject *parent = nullptr);
    ~PosScreenModel() override;

    // The catalogue the till sells from (application-wide); the grid and strip follow it.
    void setProducts(ProductProvider *products);

    CartProvider *cart() const { return m_cart; }
    PosController *controller() const { return m_controller; }
    TillGridModel *grid() const { return m_grid; }
    CategoryStripModel *categories() const { return m_categories; }
    CartLinesModel *cartLines() const { return m_cartLines; }

private:
    CartProvider *m_cart;
    PosController *m_controller;
    CartLinesModel *m_cartLines;
    TillGridModel *m_grid = nullptr;
    CategoryStripModel *m_categories = nullptr;
};
