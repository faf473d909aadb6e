#pragma once
#include "services/OrderedJson.h"
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The catalogue as a CSV file: one product a line, the columns named as the product editor
// names its fields. Reading checks every line by the editor's rules before anything is sent.
namespace CatalogueCsv {

// The header of an exported file, in the editor's field order (the HSN/SAC code last).
QStringList columns();

// Every product, one line each, with the header; UTF-8 with a byte-order mark, CRLF.
QByteArray exportBytes(const QList<QJsonObject> &products);

// A file split into its header and data lines, or the reason the whole file is refused.
struct Table {
    QString error;                 // not empty: nothing of the file can be used
    QHash<QString, int> columnOf;  // lower-case column name → index
    struct Line { int line; QStringList fields; bool unclosedQuote; };
    QList<Line> lines;             // data lines, blank ones left out
};
Table read(const QByteArray &bytes);

struct Accepted {
    int line = 0;
    QString name;
    OrderedJson fields; // as the editor sends them
};
struct Refused {
    int line = 0;
    QString name;
    QString reason;
};
struct Review {
    QList<Accepted> accepted;
    QList<Refused> refused;
    QList<Refused> already;      // lines that match a product already in the catalogue
    QStringList newCategories;   // to create before the products, first spelling met
};

// Checks every line against the editor's rules, the other lines and the catalogue. A line whose
// SKU (else product code) matches a product of the same name is already in the catalogue; the
// same SKU or code on a product of another name is refused.
Review review(const Table &table, const QList<QJsonObject> &catalogue, const QList<QJsonObject> &categories);

// The editor's unit names for what a file may say ("kg", "Piece", "kilogram (KG)"); empty when
// it is none of them.
QString unitOf(const QString &text);

} // namespace CatalogueCsv
