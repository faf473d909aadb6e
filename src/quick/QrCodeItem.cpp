#include "QrCodeItem.h"
#include <QPainter>

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setOpaquePainting(true);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = QrCode::encode(text);
    emit textChanged();
    update();
}

void QrCodeItem::setDarkColor(const QColor &c)
{
    if (c == m_dark)
        return;
    m_dark = c;
    emit colorsChanged();
    update();
}

void QrCodeItem::setLightColor(const QColor &c)
{
    if (c == m_light)
        return;
    m_light = c;
    emit colorsChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    QrCode::paint(*painter, QRectF(0, 0, width(), height()), m_matrix, m_dark, m_light);
}
