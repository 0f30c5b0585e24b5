#pragma once

#include "debug_payload.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <memory>

namespace gs {

// The colours of the developer pages, all drawn on black.
struct DebugColors {
    // Behind every occurrence of the search text. A deeper red than the
    // warning red, so white text on it still reads (contrast above 4.5).
    static const QColor kHighlight;
    // Behind a row that matches only through what it holds: red at 30 %.
    static const QColor kMatchRow;
    static const QColor kWhite;
    // A simple value's "name: value": white at 54 %.
    static const QColor kValue;
    // A list's name: yellow at 80 %.
    static const QColor kList;
    // An item whose name does not hold the search but one of its values does.
    static const QColor kMatchedByValue;
    // The frame around an open list: white at 12 %.
    static const QColor kFrame;
};

// `text` as rich text with every case-insensitive occurrence of `search` on
// the highlight colour (bold too when `bold`); the rest escaped. An empty
// search highlights nothing.
QString highlightHtml(const QString &text, const QString &search, bool bold = false);

// A payload handed between views (the overlay's tap, a log entry) as one value.
struct DebugPayloadRef {
    Q_GADGET
    Q_PROPERTY(bool valid READ valid)
    Q_PROPERTY(QString title READ title)

public:
    std::shared_ptr<const DebugPayload> payload;

    bool valid() const { return payload != nullptr; }
    QString title() const { return payload ? payload->title() : QString(); }
    static DebugPayloadRef of(DebugPayload payload) { return DebugPayloadRef{std::make_shared<const DebugPayload>(std::move(payload))}; }
};

// The payload viewer's tree (WidgetDebugData) as QML draws it: one node per
// item, value and open list, each with its text already highlighted for the
// search, its colour and the tint behind it. Lists start folded; `toggle`
// opens or folds one by its path ("item/value/child…" indexes), and the
// folding survives a new search.
class DebugDataModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(gs::DebugPayloadRef payload READ payload WRITE setPayload NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    // The log viewer's panel is smaller than the payload viewer's.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(int titleSize READ titleSize NOTIFY changed)
    Q_PROPERTY(int valueSize READ valueSize NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QColor frameColor READ frameColor CONSTANT)

public:
    using QObject::QObject;

    DebugPayloadRef payload() const { return m_payload; }
    void setPayload(const DebugPayloadRef &payload);
    QString title() const { return m_payload.title(); }
    QString search() const { return m_search; }
    // Lower-cased here: every match is case-insensitive.
    void setSearch(const QString &text);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    int titleSize() const { return m_compact ? 14 : 20; }
    int valueSize() const { return m_compact ? 14 : 16; }
    QVariantList items() const { return m_items; }
    QColor frameColor() const { return DebugColors::kFrame; }

    Q_INVOKABLE void toggle(const QString &path);
    bool isOpen(const QString &path) const { return m_open.contains(path); }

    // Each node: kind ("item", "simple", "list"), html, color, background
    // (transparent for none), path, open, children (open lists only).
    static QVariantList build(const DebugPayload &payload, const QString &search, const QSet<QString> &open);

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    DebugPayloadRef m_payload;
    QString m_search;
    bool m_compact = false;
    QSet<QString> m_open;
    QVariantList m_items;
};

} // namespace gs

Q_DECLARE_METATYPE(gs::DebugPayloadRef)
