/*
 * Turns text into an SVG drawing of a barcode through zint. The type name is looked up in a table
 * of symbologies, with QR for names it does not hold, and one encoding attempt yields either a
 * drawing or an error text. When an attempt in a listed symbology fails, the same bytes are
 * encoded again as QR and the first error travels with the result. The zint symbol lives only as
 * long as its attempt, so everything needed is copied out of it.
 */
#include "barcode_svg.h"

#include "logger/logger.h"

#include <QRegularExpression>
#include <QTextStream>
#include <zint.h>

#include <memory>
#include <optional>

namespace gs {

namespace {

// Zint's vector output draws one module two units wide.
constexpr double kUnitsPerModule = 2.0;

struct Symbology {
    const char *type;
    int zint;
    // Exact digit counts zint's one EAN symbology takes for this type; zint
    // picks EAN-13, EAN-8, EAN-5 or EAN-2 by length and pads shorter input,
    // so the type's own lengths are checked first. Empty: zint decides.
    std::initializer_list<int> digitCounts;
};

// The names are lower case because the lookup lowers its input before comparing. Several types
// share BARCODE_EANX and differ only in the digit counts they accept.
const Symbology kSymbologies[] = {
    {"code128", BARCODE_CODE128, {}},
    {"ean13", BARCODE_EANX, {12, 13}},
    {"upca", BARCODE_UPCA, {11, 12}},
    {"upce", BARCODE_UPCE, {}},
    {"ean8", BARCODE_EANX, {7, 8}},
    {"ean5", BARCODE_EANX, {5}},
    {"ean2", BARCODE_EANX, {2}},
    {"code39", BARCODE_CODE39, {}},
};

// Kept out of the table because it is also the fallback: drawBarcode compares addresses with it to
// tell whether a second attempt makes sense.
const Symbology kQr{"qr", BARCODE_QRCODE, {}};

// Returns a reference to one of the static entries, never a copy, since callers rely on the
// entry's address.
const Symbology &symbologyOf(const QString &type)
{
    const QString key = type.trimmed().toLower();
    for (const Symbology &s : kSymbologies)
        if (key == QLatin1String(s.type))
            return s;
    return kQr;
}

struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

QString number(double value)
{
    // Eight significant digits with a dot as the decimal separator whatever the locale, as SVG
    // attributes require.
    return QString::number(value, 'g', 8);
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString svgOf(const zint_vector &vector)
{
    QString svg;
    QTextStream out(&svg);
    const QString w = number(vector.width);
    const QString h = number(vector.height);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << w << "\" height=\"" << h
        << "\" viewBox=\"0 0 " << w << ' ' << h << "\">\n";
    // The background covers the quiet zones: light, opaque.
    out << "<rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h << "\" fill=\"#FFFFFF\"/>\n";
    out << "<g fill=\"#000000\" shape-rendering=\"crispEdges\">\n";
    // Only rectangles and strings are read from zint's linked lists; a symbology drawn with
    // circles or hexagons would need loops of its own.
    for (const zint_vector_rect *r = vector.rectangles; r; r = r->next)
        out << "<rect x=\"" << number(r->x) << "\" y=\"" << number(r->y) << "\" width=\"" << number(r->width)
            << "\" height=\"" << number(r->height) << "\"/>\n";
    out << "</g>\n";
    for (const zint_vector_string *s = vector.strings; s; s = s->next) {
        // In zint's vector strings halign is 0 for centred, 1 for left-aligned and 2 for
        // right-aligned text.
        const char *anchor = s->halign == 1 ? "start" : s->halign == 2 ? "end" : "middle";
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        out << "<text x=\"" << number(s->x) << "\" y=\"" << number(s->y) << "\" text-anchor=\"" << anchor
            << "\" font-family=\"Inter, sans-serif\" font-size=\"" << number(s->fsize) << "\" fill=\"#000000\">"
            << escaped(text) << "</text>\n";
    }
    out << "</svg>\n";
    return svg;
}

struct Attempt {
    BarcodeDrawing drawing;
    QString error;
};

// Makes one attempt without logging or falling back. On failure the drawing stays empty and the
// error is set, which is how drawBarcode tells the outcomes apart.
Attempt encode(const QByteArray &bytes, const Symbology &symbology)
{
    Attempt attempt;
    if (symbology.digitCounts.size() > 0) {
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        const bool allDigits = digits.match(QString::fromUtf8(bytes)).hasMatch();
        bool lengthOk = false;
        // Bytes can be counted as digits because the text must also be all digits: "ean13" accepts
        // 12 or 13, while 8 digits are refused here although zint would draw them as EAN-8.
        for (int count : symbology.digitCounts)
            lengthOk = lengthOk || bytes.size() == count;
        if (!allDigits || !lengthOk) {
            QStringList counts;
            for (int count : symbology.digitCounts)
                counts << QString::number(count);
            attempt.error = QStringLiteral("%1 takes %2 digits, not \"%3\"")
                                .arg(QLatin1String(symbology.type), counts.join(QStringLiteral(" or ")), QString::fromUtf8(bytes));
            return attempt;
        }
    }
    // The deleter frees the symbol, with the vector it owns, on every return below.
    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        attempt.error = QStringLiteral("zint could not allocate a symbol");
        return attempt;
    }
    symbol->symbology = symbology.zint;
    symbol->input_mode = DATA_MODE;
    // The standard quiet zones around the code: a reader needs them, and
    // the card behind the code may be dark.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    // Codes below ZINT_ERROR are success or warnings, so a symbol encoded with a warning is still
    // drawn. The vector is built without rotation.
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        attempt.error = QString::fromUtf8(symbol->errtxt);
        if (attempt.error.isEmpty())
            attempt.error = QStringLiteral("zint error %1").arg(rc);
        return attempt;
    }
    BarcodeDrawing &d = attempt.drawing;
    d.svg = svgOf(*symbol->vector);
    d.symbology = QLatin1String(symbology.type);
    d.size = QSizeF(symbol->vector->width, symbol->vector->height);
    // For example, a width of 226 units gives 113 modules.
    d.modulesAcross = int(std::lround(symbol->vector->width / kUnitsPerModule));
    return attempt;
}

} // namespace

QString barcodeSymbology(const QString &type)
{
    return QLatin1String(symbologyOf(type).type);
}

BarcodeDrawing drawBarcode(const QString &data, const QString &type)
{
    const QByteArray bytes = data.toUtf8();
    const Symbology &symbology = symbologyOf(type);
    Attempt attempt = encode(bytes, symbology);
    if (!attempt.drawing.isEmpty())
        return attempt.drawing;
    // A failed QR request is not logged; its error is only returned in the drawing.
    if (&symbology != &kQr)
        logE(QStringLiteral("Barcode error"), attempt.error);
    const QString error = attempt.error;
    // QR is not tried twice. If the fallback attempt fails as well, the drawing stays empty but
    // keeps the first error.
    BarcodeDrawing drawing = &symbology == &kQr ? BarcodeDrawing{} : encode(bytes, kQr).drawing;
    drawing.error = error;
    drawing.fellBack = &symbology != &kQr;
    return drawing;
}

} // namespace gs
