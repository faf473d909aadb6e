#pragma once
#include "format/QrCode.h"
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

// A QR code of `text`, drawn module by module in whole device pixels: sharp at any size and
// scale. Nothing is drawn for an empty text.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor darkColor READ darkColor WRITE setDarkColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor lightColor READ lightColor WRITE setLightColor NOTIFY colorsChanged)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor darkColor() const { return m_dark; }
    void setDarkColor(const QColor &c);
    QColor lightColor() const { return m_light; }
    void setLightColor(const QColor &c);
    int moduleCount() const { return m_matrix.size; }
    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void colorsChanged();

private:
    QString m_text;
    QrMatrix m_matrix;
    // A scanner reads dark on light: the code keeps them in a dark theme too.
    QColor m_dark = Qt::black;
    QColor m_light = Qt::white;
};
