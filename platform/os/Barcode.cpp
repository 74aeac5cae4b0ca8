/*
 * Turns a text into Code 128 bar rectangles ready for drawing, using libzint. The symbol is
 * encoded from the UTF-8 bytes and rendered as vector output. Its rectangles are then rescaled
 * horizontally to modules and vertically to unit height. On failure the result stays empty and
 * error, when given, receives libzint's error text.
 */
#include "platform/os/Barcode.h"

#include <memory>
#include <zint.h>

namespace platform {

namespace {

// Lets the unique_ptr free the symbol on every return path.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

BarcodeSymbol code128(const QString& text, QString* error) {
    BarcodeSymbol result;
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        if (error)
            *error = QStringLiteral("libzint: out of memory");
        return result;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the number is printed under the bars by the caller
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray data = text.toUtf8();
    int status = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Warning statuses below ZINT_ERROR still go on to vector rendering.
    if (status < ZINT_ERROR)
        status = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (status >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        if (error)
            *error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    // The vector output is in units of its own scale: bring it to modules.
    const qreal unit = qreal(symbol->vector->width) / symbol->width;
    qreal top = 0;
    qreal bottom = 0;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        // The first rectangle seeds top, so it never stays at an initial zero.
        top = result.bars.isEmpty() ? r->y : std::min<qreal>(top, r->y);
        bottom = std::max<qreal>(bottom, r->y + r->height);
        result.bars.append(QRectF(r->x / unit, r->y, r->width / unit, r->height));
    }
    const qreal height = bottom - top;
    // Maps y from top to 0 and bottom to 1; e.g. with top 0 and bottom 50, a bar from 0 to 50
    // becomes 0 to 1.
    for (QRectF& bar : result.bars)
        bar = QRectF(bar.x(), (bar.y() - top) / height, bar.width(), bar.height() / height);
    result.modules = symbol->width;
    if (error)
        error->clear();
    return result;
}

} // namespace platform
