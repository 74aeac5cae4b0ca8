#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace platform {

// A barcode symbol as its bars, in modules (the width of the narrowest bar) from the left edge
// of the first bar; the bars are one unit high, to be stretched to the height wanted. No quiet
// zone and no text are included.
struct BarcodeSymbol {
    QList<QRectF> bars;
    qreal modules = 0; // the symbol's width in modules
};

// Encodes the text as Code 128 with libzint. The text is taken as UTF-8 and must fit
// ISO 8859-1, as Code 128 does; otherwise (and for an empty text) error receives libzint's
// reason and the symbol has no bars.
BarcodeSymbol code128(const QString& text, QString* error = nullptr);

} // namespace platform
