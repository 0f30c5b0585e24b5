#pragma once

#include <QSizeF>
#include <QString>

namespace gs {

// One barcode or QR code drawn by zint from text, as an SVG document: opaque
// black modules (and human-readable digits) on an opaque white background
// that includes the symbology's quiet zones, so the code scans on any card.
struct BarcodeDrawing {
    // The SVG document; empty when nothing could be drawn (no data).
    QString svg;
    // What was drawn: "qr", "code128", "ean13", "upca", "upce", "ean8",
    // "ean5", "ean2" or "code39"; empty with no drawing.
    QString symbology;
    // The drawing's size in its own units (two units a module).
    QSizeF size;
    // The drawing's width in modules, quiet zones included: a view that
    // draws each module on whole pixels keeps the edges sharp.
    int modulesAcross = 0;
    // The zint error that made the requested symbology fall back to QR.
    QString error;
    bool fellBack = false;

    bool isEmpty() const { return svg.isEmpty(); }
};

// The symbology a type names (trimmed, lower case): one of the listed
// types, anything else "qr".
QString barcodeSymbology(const QString &type);

// Draws `data` (its UTF-8 bytes) in the symbology of `type`. When a listed
// symbology cannot encode the data (for example "ean13" with anything but 12
// or 13 digits), logs "Barcode error" at error level with zint's message and
// draws a QR code of the data instead.
BarcodeDrawing drawBarcode(const QString &data, const QString &type);

} // namespace gs
