/*
 * Turns the edits of a text field into masked text by keeping the accepted characters in m_raw,
 * apart from the literals. formatEditUpdate() answers a repeated edit from its remembered result;
 * otherwise format() locates the change by the selections, applies it to m_raw and rebuilds the
 * masked text. m_raw carries over between calls, so each edit has to start from the value returned
 * before it.
 */
#include "mask_text_input_formatter.h"

#include <algorithm>

namespace gs {

MaskTextInputFormatter::MaskTextInputFormatter(QString mask, Filter filter) : m_mask(std::move(mask)), m_filter(std::move(filter))
{
    countMaskLength();
}

MaskTextInputFormatter::Filter MaskTextInputFormatter::digitsFilter()
{
    return Filter{{QLatin1Char('#'), QRegularExpression(QStringLiteral("^[0-9]$"))}};
}

void MaskTextInputFormatter::countMaskLength()
{
    m_maskLength = int(std::count_if(m_mask.begin(), m_mask.end(), [this](QChar c) { return isMaskChar(c); }));
}

void MaskTextInputFormatter::clear()
{
    m_raw.clear();
    m_masked.clear();
    m_lastNew.reset();
    m_lastResult.reset();
}

TextEditingValue MaskTextInputFormatter::updateMask(QString mask, Filter filter)
{
    // Read before clear(), which empties m_raw.
    const QString previous = getUnmaskedText();
    m_mask = std::move(mask);
    m_filter = std::move(filter);
    countMaskLength();
    clear();
    return formatEditUpdate(TextEditingValue{}, TextEditingValue::collapsed(previous, int(previous.size())));
}

TextEditingValue MaskTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    // The field hands the same edit in again when it applies our answer.
    if (m_lastResult && m_lastNew && oldValue == *m_lastResult && newValue == *m_lastNew)
        return oldValue;
    if (oldValue.text.isEmpty())
        m_raw.clear();
    // Remembered so that a repeat is recognised; a second pass through format() would insert the
    // same characters into m_raw again.
    m_lastNew = newValue;
    m_lastResult = format(oldValue, newValue);
    return *m_lastResult;
}

TextEditingValue MaskTextInputFormatter::format(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    if (m_mask.isEmpty()) {
        m_raw.clear();
        for (QChar c : newValue.text)
            m_raw << QString(c);
        m_masked = newValue.text;
        return newValue;
    }

    // Where the edit happened, from the selections before and after it.
    const int oldLength = int(oldValue.text.size());
    const int newLength = int(newValue.text.size());
    int replaced = 0;
    if (!newValue.selectionValid())
        replaced = oldLength;
    else if (oldValue.selectionValid())
        replaced = oldValue.selectionEnd - oldValue.selectionStart;
    // Characters inserted, or removed when negative. Replacing 3 selected characters of 10 by one
    // gives 8 + 3 - 10 = 1; a backspace gives 9 + 0 - 10 = -1, so the change starts one place
    // before the old cursor.
    const int difference = newLength + replaced - oldLength;
    const int removed = difference < 0 ? -difference : 0;
    const int selectionStart = oldValue.selectionValid() && newValue.selectionValid() ? oldValue.selectionStart : 0;
    const int changeStart = std::max(0, selectionStart - removed);
    const int changeEnd = std::max(0, difference >= 1 ? changeStart + difference : changeStart);

    // How many accepted characters stand before the edit and inside it.
    const int rawBefore = int(m_raw.size());
    int uncounted = rawBefore;
    int before = 0;
    int inside = 0;
    // Masked text has one character per mask position, so walking the mask finds which m_raw
    // entries the edit touched. uncounted stops the count at the characters really entered.
    const int walkEnd = std::min(changeStart + replaced + removed, int(m_mask.size()));
    for (int i = 0; i < walkEnd; ++i) {
        if (!isMaskChar(m_mask.at(i)) || uncounted == 0)
            continue;
        --uncounted;
        if (i < changeStart)
            ++before;
        else
            ++inside;
    }

    const QString replacement = newValue.text.mid(changeStart, std::max(0, changeEnd - changeStart));
    m_raw.remove(before, std::min(inside, int(m_raw.size()) - before));
    for (int i = 0; i < replacement.size(); ++i)
        m_raw.insert(before + i, QString(replacement.at(i)));
    int targetCursor = before + int(replacement.size());

    // A pasted text that starts with the mask's leading literals.
    if (rawBefore == 0 && m_raw.size() > 1) {
        // With the mask "+7 (###)", a pasted "+79" loses "+" and "7" and keeps "9". A literal
        // missing from the paste is passed over, so "+7(9" works without the space.
        for (int i = 0; i < m_mask.size(); ++i) {
            if (isMaskChar(m_mask.at(i)) || m_raw.isEmpty())
                break;
            if (m_raw.first() == QString(m_mask.at(i)))
                m_raw.removeFirst();
        }
    }

    m_masked.clear();
    int k = 0;
    int literals = 0;
    int cursor = -1;
    for (int position = 0; position < m_mask.size(); ++position) {
        const QChar maskChar = m_mask.at(position);
        bool accepted = false;
        if (isMaskChar(maskChar)) {
            const QRegularExpression &pattern = m_filter[maskChar];
            while (k < m_raw.size()) {
                if (pattern.match(m_raw.at(k)).hasMatch()) {
                    accepted = true;
                    break;
                }
                m_raw.removeAt(k);
                if (k <= targetCursor)
                    --targetCursor;
            }
        }
        if (accepted) {
            m_masked += m_raw.at(k);
            // The target is an index into m_raw; subtracting the literals just written puts the
            // cursor before them, next to the character last typed.
            if (cursor < 0 && k == targetCursor)
                cursor = position - literals;
            literals = 0;
            ++k;
            continue;
        }
        const bool rawLeft = k < m_raw.size();
        if (cursor < 0 && k == targetCursor && !rawLeft)
            cursor = position;
        if (!rawLeft)
            break;
        m_masked += maskChar;
        ++literals;
    }
    // Literals after the last accepted character wait for the next one.
    if (literals > 0) {
        // With "##-##" and the input "12x", "-" is written because "x" is still left, then "x" is
        // refused. Chopping gives "12" and moves the cursor from 3 to 2.
        m_masked.chop(literals);
        cursor -= literals;
    }
    if (m_raw.size() > m_maskLength)
        m_raw.erase(m_raw.begin() + m_maskLength, m_raw.end());

    // The cursor is still negative if the target was never reached, as after removed leading
    // literals; it then goes to the end.
    TextEditingValue result = TextEditingValue::collapsed(m_masked, cursor < 0 ? int(m_masked.size()) : cursor);
    result.affinityUpstream = newValue.affinityUpstream;
    result.isDirectional = newValue.isDirectional;
    return result;
}

} // namespace gs
