/*
 * Picks the wording to show for a text key. One macro list generates both the enum and the table
 * here, so a key's numeric value is its row. toString asks the installed brand source, then the
 * translation source, and falls back to the table; the casing and bonus-plural helpers build on
 * it. The sources are one shared object, so lookups made before setTextSources get the table's
 * text.
 */
#include "app_translates.h"


#include <array>
#include <cmath>

namespace gs {

namespace {

struct Entry {
    AppTranslates key;
    const char *name;
    const char16_t *text;
};

constexpr std::array kEntries{
#define GS_APP_TRANSLATES_ENTRY(key, text) Entry{AppTranslates::key, #key, text},
    GS_APP_TRANSLATES(GS_APP_TRANSLATES_ENTRY)
#undef GS_APP_TRANSLATES_ENTRY
};

constexpr auto kKeys = [] {
    std::array<AppTranslates, kEntries.size()> keys{};
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        keys[i] = kEntries[i].key;
    return keys;
}();

const Entry &entryOf(AppTranslates key)
{
    // at() throws std::out_of_range for a value cast from outside the enum's range.
    return kEntries.at(std::size_t(key));
}

TextSources &sources()
{
    static TextSources installed;
    return installed;
}

bool isDefaultUpperCase()
{
    const auto &upperCase = sources().upperCaseByDefault;
    return upperCase ? upperCase() : true;
}

} // namespace

namespace translates {

std::span<const AppTranslates> all()
{
    return kKeys;
}

QString name(AppTranslates key)
{
    return QString::fromLatin1(entryOf(key).name);
}

QString builtInText(AppTranslates key)
{
    return QString::fromUtf16(entryOf(key).text);
}

std::optional<AppTranslates> fromName(const QString &name)
{
    for (const Entry &e : kEntries)
        if (name == QLatin1String(e.name))
            return e.key;
    return std::nullopt;
}

} // namespace translates

void setTextSources(TextSources given)
{
    sources() = std::move(given);
}

QString toString(AppTranslates key)
{
    const QString name = translates::name(key);
    const TextSources &from = sources();
    if (from.brandText) {
        const std::optional<QString> text = from.brandText(name);
        // An empty override falls through to the next source, whereas an empty translation would
        // be returned as it is.
        if (text && !text->isEmpty())
            return *text;
    }
    if (from.translation) {
        if (std::optional<QString> text = from.translation(name))
            return *text;
    }
    return translates::builtInText(key);
}

QString toUpperCaseFull(const QString &text)
{
    // QString applies the special (one-to-many) mappings as well as the simple ones.
    return text.toUpper();
}

QString toUpperCaseIfDefault(const QString &text)
{
    return isDefaultUpperCase() ? toUpperCaseFull(text) : text;
}

QString toUpperCaseIfDefault(AppTranslates key)
{
    return toUpperCaseIfDefault(toString(key));
}

namespace {

// Holds references only, so the five strings must outlive the call that receives it.
struct PluralTexts {
    const QString &zero, &one, &two, &few, &many;
};

QString pluralOfWhole(qint64 count, const PluralTexts &t)
{
    if (count == 0)
        return t.zero;
    if (count == 1)
        return t.one;
    if (count == 2)
        return t.two;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest qint64,
    // whose positive does not fit the signed type.
    const quint64 n = count < 0 ? quint64(0) - quint64(count) : quint64(count);
    const quint64 mod10 = n % 10;
    const quint64 mod100 = n % 100;
    // 21 and 101 take one, but 11 and 111 end up at many. -1 lands here too.
    if (mod10 == 1 && mod100 != 11)
        return t.one;
    // 22 takes few, while 12 is excluded and gives many. -2 takes few, not two.
    if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14))
        return t.few;
    return t.many;
}

} // namespace

QString plural(double count, const QString &zero, const QString &one, const QString &two, const QString &few,
               const QString &many, const QString &other)
{
    // Whole counts beyond 2^53 are not exact as doubles; no count gets near that.
    if (!std::isfinite(count) || std::trunc(count) != count || std::fabs(count) > 9.0e15)
        return other;
    // The checks above leave whole values well inside qint64, so the cast is exact: 5.0 becomes 5
    // and takes many, while 1.5 has already returned other.
    return pluralOfWhole(qint64(count), {zero, one, two, few, many});
}

QString pluralBonus(qint64 count)
{
    const QString zero = toString(AppTranslates::pluralBonusZero);
    const QString one = toString(AppTranslates::pluralBonusOne);
    const QString two = toString(AppTranslates::pluralBonusTwo);
    const QString few = toString(AppTranslates::pluralBonusFew);
    const QString many = toString(AppTranslates::pluralBonusMany);
    return pluralOfWhole(count, {zero, one, two, few, many});
}

QString fillPlaceholders(const QString &text, const QStringList &values)
{
    static const QString placeholder = QStringLiteral("%s");
    QString out = text;
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = out.indexOf(placeholder, from);
        if (at < 0)
            break;
        out.replace(at, placeholder.size(), value);
        // The search resumes after the inserted value: "%s %s" with "%s" and "b" gives "%s b".
        // Surplus values are dropped and unfilled markers stay.
        from = at + value.size();
    }
    return out;
}

} // namespace gs
