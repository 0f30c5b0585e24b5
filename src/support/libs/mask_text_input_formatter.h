#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace gs {

// What a text field holds: its text and its selection (start == end is a
// cursor; a negative end means no selection at all).
struct TextEditingValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
    // Carried over unchanged from the edited value.
    bool affinityUpstream = false;
    bool isDirectional = false;

    bool selectionValid() const { return selectionStart >= 0 && selectionEnd >= 0; }
    bool operator==(const TextEditingValue &) const = default;

    static TextEditingValue collapsed(QString text, int cursor) { return {std::move(text), cursor, cursor}; }
};

// Keeps what is typed into a field to a mask: mask characters (the filter's
// keys, "#" for one digit) take one accepted character each, other mask
// characters are literals written between them. Characters that do not fit
// are dropped wherever they are typed or pasted, input beyond the mask is
// cut, and a pasted text that repeats the mask's leading literals ("+7 ...")
// does not count them twice.
class MaskTextInputFormatter {
public:
    using Filter = QMap<QChar, QRegularExpression>;

    MaskTextInputFormatter(QString mask, Filter filter);

    // "#" for one decimal digit.
    static Filter digitsFilter();

    // The value to show after the field went from `oldValue` to `newValue`.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    // The accepted characters without literals.
    QString getUnmaskedText() const { return m_raw.join(QString()); }
    QString getMaskedText() const { return m_masked; }
    // A new mask: what was accepted so far is formatted again from empty.
    TextEditingValue updateMask(QString mask, Filter filter);
    void clear();

private:
    TextEditingValue format(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    bool isMaskChar(QChar c) const { return m_filter.contains(c); }
    void countMaskLength();

    QString m_mask;
    Filter m_filter;
    int m_maskLength = 0;
    QStringList m_raw;
    QString m_masked;
    std::optional<TextEditingValue> m_lastNew;
    std::optional<TextEditingValue> m_lastResult;
};

} // namespace gs
