#include "promo_view.h"

#include "registry.h"
#include "services/scaled_text_style.h"
#include "services/service_assets.h"
#include "services/service_dish_images.h"
#include "services/service_display_scale.h"
#include "tools/global_link.h"
#include "tools/money.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/tools_rich_text.h"
#include "vorlek_core/translate/app_translates.h"

#include <QTextLayout>
#include <cmath>

namespace gs {

namespace {

QColor paletteColor(std::string_view key)
{
    return activeColor(key).value_or(QColor(Qt::transparent));
}

template<class T>
T presetValue(T basic, T classic, T modern)
{
    return configSwitch([&](const DesignConfigBasic &) { return basic; }, [&](const DesignConfigClassic &) { return classic; },
                        [&](const DesignConfigModern &) { return modern; });
}

TextStyle styleOr(std::string_view key, double defaultSize)
{
    TextStyle s = activeTextStyle(key).value_or(TextStyle{});
    if (!s.fontSize)
        s.fontSize = defaultSize;
    return s;
}

TextStyle withAxis(TextStyle s, const QString &axis, double value)
{
    std::erase_if(s.fontVariations, [&](const FontVariation &v) { return v.axis == axis; });
    s.fontVariations.push_back(FontVariation{axis, value});
    return s;
}

const DesignConfig &config()
{
    return designService().designConfig();
}

bool wideScreen()
{
    return registry().isRegistered<ServiceDisplayScale>() && registry().get<ServiceDisplayScale>().isWideScreen();
}

} // namespace

DesignedPicture DesignedPicture::of(const std::optional<QString> &configured, const QString &fallback)
{
    if (!configured)
        return DesignedPicture{QStringLiteral("qrc:/") + fallback, fallback.toLower().endsWith(QLatin1String(".svg"))};
    QString path = QStringLiteral("assets/images/") + configured->section(QLatin1Char('/'), -1);
    QString source = QStringLiteral("qrc:/") + path;
    auto &reg = registry();
    if (reg.isRegistered<ServiceVorlekBuildConfig>()) {
        if (const auto base = reg.get<ServiceVorlekBuildConfig>().placeholderImageBase()) {
            path = useGlobalLinkIfNeed(*configured, *base);
            source = path;
        }
    }
    return DesignedPicture{source, path.toLower().endsWith(QLatin1String(".svg")), true};
}

QColor markerColor(TextItemType type)
{
    using T = TextItemType;
    const std::optional<QString> key = text_item_type::paletteKey(type);
    if (!key)
        return Qt::transparent;
    // Kinds the active preset has no colour of its own for.
    const std::vector<T> missing = presetValue<std::vector<T>>({T::dark_2, T::tertiary, T::hint},
                                                               {T::plain_2, T::light, T::generalV2, T::secondaryV2, T::green},
                                                               {T::plain_2, T::dark_2, T::superdark, T::light, T::generalV2,
                                                                T::secondaryV2, T::hint});
    if (std::find(missing.begin(), missing.end(), type) != missing.end())
        return Qt::transparent;
    return paletteColor(key->toStdString());
}

PromoNameView PromoNameView::build(const Promotion &promotion)
{
    PromoNameView view;
    view.maxLines = presetValue(3, 3, 2);
    view.centred = presetValue(false, true, true);
    const bool dark = isDark();
    TextStyle base = presetValue(styleOr("basic", 60), styleOr("title", 60), styleOr("basic", 60));
    if (activePresetName() == QLatin1String("modern") && promotion.name.size() > 8)
        base.fontSize = *base.fontSize - 2;
    view.style = scaledTextStyle(base);
    view.largest = view.style.fontSize.value_or(60);
    const QColor color = presetValue(paletteColor(dark ? "basic_3" : "plain_1"), paletteColor(dark ? "basic_2" : "basic_3"),
                                     paletteColor("secondary"));
    const QString family = view.style.fontFamily;
    view.tallMarkerFace = family == QLatin1String("Pragmatica") || family == QLatin1String("Helsa Display");
    const TextItems items = promotion.getNameTextItems(view.maxLines);
    const QList<RichTextSpan> spans = ToolsRichText::buildSpans(items, color, config().isDefaultUpperCase());
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const RichTextSpan &span = spans.at(i);
        view.pieces.push_back(PromoNamePiece{span.text, span.color, markerColor(span.type)});
    }
    return view;
}

QString PromoNameView::text() const
{
    QString out;
    for (const PromoNamePiece &p : pieces)
        out += p.text;
    return out;
}

QRectF PromoNameView::markerRect(const QRectF &box) const
{
    if (tallMarkerFace)
        return QRectF(box.x() - 6, box.y() + 11, box.width() + 12, box.height() - 18);
    return QRectF(box.x() - 6, box.y(), box.width() + 12, box.height());
}

bool textFits(const QString &text, QFont font, double pixelSize, int maxLines, const QSizeF &box, double lineHeightFactor)
{
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    double height = 0;
    double widest = 0;
    const double step = lineHeightFactor > 0 ? lineHeightFactor * pixelSize : 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        ++lines;
        height += step > 0 ? step : line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return lines <= maxLines && height <= box.height() + 0.5 && widest <= box.width() + 0.5;
}

double fitFontSize(const QString &text, QFont font, double largest, int maxLines, const QSizeF &box, double lineHeightFactor)
{
    if (textFits(text, font, largest, maxLines, box, lineHeightFactor))
        return largest;
    int low = int(std::floor(largest / 2));
    int high = int(std::ceil(largest));
    int best = -1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (textFits(text, font, mid, maxLines, box, lineHeightFactor)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return best >= 0 ? best : std::floor(largest / 2);
}

PromoCardView PromoCardView::build(const Promotion &promotion, bool single)
{
    PromoCardView view;
    const DesignConfig &c = config();
    const bool dark = isDark();
    const bool light = !dark;
    view.layout = presetValue(PromoLayout::Plain, PromoLayout::Framed, PromoLayout::Marked);
    view.name = promotion.name;
    view.imageUrl = promotion.imageUrl.trimmed();
    view.single = single;
    view.stub = DesignedPicture::of(c.promotion_banner_placeholder, designedAsset(activePresetName()));
    view.fill = presetValue(QColor(Qt::transparent), paletteColor("plain_1"), QColor(Qt::transparent));
    view.frame = presetValue(QColor(Qt::transparent), paletteColor("secondary"), paletteColor("basic_2"));
    view.toneBase = paletteColor(light ? "basic_1" : "plain_1");
    view.toneGradient = paletteColor(light ? "basic_1" : "basic_3");
    view.tagHeight = presetValue(scale::h(20), 20.0, 30.0);
    view.tagRadius = presetValue(4.0, 0.0, 0.0);
    view.tagBorder = presetValue(0.0, 0.0, 2.0);
    const QColor labelColor = c.banner_label_text_color.value_or(QColor());
    for (qsizetype i = 0; i < promotion.tags.size(); ++i) {
        const bool first = i == 0;
        PromoTagView tag;
        tag.text = promotion.tags.at(i);
        const QColor accent = paletteColor(first ? "general" : "basic_3");
        configSwitch(
            [&](const DesignConfigBasic &) {
                tag.fill = accent;
                tag.style = StyledText{scaledTextStyle(styleOr("small", 14)), paletteColor("basic_1")};
            },
            [&](const DesignConfigClassic &) {
                tag.fill = accent;
                tag.style = StyledText{scaledTextStyle(styleOr("small", 14)), labelColor.isValid() ? labelColor : paletteColor("basic_2")};
            },
            [&](const DesignConfigModern &) {
                tag.text = toUpperCaseIfDefault(tag.text);
                tag.border = paletteColor(first ? "general" : "secondary");
                const QColor other = labelColor.isValid() ? labelColor : paletteColor("secondary");
                tag.style = StyledText{scaledTextStyle(styleOr("small_2", 14)), first ? paletteColor("general") : other};
            });
        view.tags.push_back(std::move(tag));
    }
    view.nameView = PromoNameView::build(promotion);
    return view;
}

RecommendationCardView RecommendationCardView::build(const Recommendation &recommendation, bool single)
{
    RecommendationCardView view;
    const DesignConfig &c = config();
    const bool dark = isDark();
    view.name = toUpperCaseIfDefault(ToolsRichText::prepareDishName(recommendation.name));
    view.imageUrl = recommendation.imageUrl.trimmed();
    const QString weight = recommendation.weight > Decimal(0) ? money::groupedWhole(recommendation.weight) : QString();
    view.sizeText = recommendation.weightType.isEmpty() ? weight : weight + QChar(0x00A0) + recommendation.weightType;
    view.price = money::groupedWhole(recommendation.price);
    view.sign = money::joinedSuffix();
    std::optional<QColor> own;
    if (registry().isRegistered<ServiceDishImages>())
        own = registry().get<ServiceDishImages>().getColor(view.imageUrl);
    view.fill = own.value_or(paletteColor("plain_1"));
    view.radius = c.rounded_card.value_or(15);
    view.single = single;
    view.cover = c.getProductImageShape() == ProductImageShape::rectangle;
    view.placeholder = DesignedPicture::of(c.dish_placeholder, QStringLiteral("assets/images/dish_stub.svg"));

    // Sizes at one card unit: the name's 12 is not scaled by the font
    // factor, the row's is (the views multiply both by their unit).
    TextStyle name = styleOr("small", 12);
    name.fontSize = 12;
    name.height = 7.0 / 6.0;
    name = withAxis(withAxis(name, QStringLiteral("wght"), 600), QStringLiteral("wdth"), 80);
    view.nameStyle = StyledText{name, presetValue(paletteColor("basic_3"), paletteColor("basic_2"),
                                                  paletteColor(dark ? "basic_3" : "basic_1"))};
    TextStyle row = styleOr("small", 12);
    row.fontSize = 12;
    row.height = 7.0 / 6.0;
    row = scaledTextStyle(row);
    if (activePresetName() == QLatin1String("basic"))
        row = withAxis(withAxis(row, QStringLiteral("wght"), 600), QStringLiteral("wdth"), 80);
    const QColor modernPrice = paletteColor(dark ? "basic_3" : "secondary");
    QColor price = c.product_list_price_text_color.value_or(presetValue(paletteColor("general"), paletteColor("general"), modernPrice));
    QColor sign = presetValue(paletteColor("dark_1"), paletteColor("dark_1"), paletteColor("basic_2"));
    if (c.background_dish) {
        price = presetValue(paletteColor("basic_3"), paletteColor("general"), modernPrice);
        sign = presetValue(paletteColor("basic_3"), paletteColor("dark_1"), paletteColor("basic_2"));
    }
    view.sizeStyle = StyledText{row, presetValue(paletteColor("dark_1"), paletteColor("dark_1"), paletteColor("basic_2"))};
    view.priceStyle = StyledText{row, price};
    view.signStyle = StyledText{row, sign};
    // Some preset pairs do not read on the card in every theme (modern dark
    // sets basic_3 on a near-white plain_1): each text colour moves just far
    // enough to read on the card's own fill, as on the order panel.
    for (StyledText *text : {&view.nameStyle, &view.sizeStyle, &view.priceStyle, &view.signStyle})
        text->color = readableVariant(text->color, view.fill);
    return view;
}

double RecommendationCardView::heightOf(double width, bool single)
{
    return single ? width * 548.0 / 427.0 : width * 225.0 / 176.0;
}

std::vector<PromoEntry> promoEntries(const std::vector<Recommendation> &recommendations, const std::vector<Promotion> &promotions)
{
    std::vector<PromoEntry> entries;
    for (std::size_t i = 0; i < recommendations.size(); i += 4) {
        PromoEntry entry;
        const std::size_t end = std::min(recommendations.size(), i + 4);
        const bool single = end - i == 1;
        for (std::size_t j = i; j < end; ++j)
            entry.group.push_back(RecommendationCardView::build(recommendations[j], single));
        entries.push_back(std::move(entry));
    }
    for (const Promotion &promotion : promotions)
        entries.push_back(PromoEntry{PromoCardView::build(promotion, promotions.size() == 1), {}});
    return entries;
}

SliderLook SliderLook::decide()
{
    SliderLook look;
    const bool dark = isDark();
    const auto unscaled = [](std::string_view key) { return styleOr(key, 14); };
    configSwitch(
        [&](const DesignConfigBasic &) {
            look.fill = paletteColor(dark ? "basic_1" : "basic_3");
            look.radius = 12;
            look.currentFill = paletteColor("secondary");
            look.currentBorder = Qt::transparent;
            look.currentBorderWidth = 1.5;
            look.otherFill = Qt::transparent;
            look.otherBorder = paletteColor(dark ? "light" : "secondary");
            look.otherBorderWidth = 1.5;
            look.text = dark ? StyledText{unscaled("small_2"), paletteColor("light")} : StyledText{unscaled("small"), paletteColor("plain_1")};
        },
        [&](const DesignConfigClassic &) {
            look.fill = paletteColor("basic_3");
            look.currentFill = paletteColor("general");
            QColor other = paletteColor("basic_2");
            other.setAlpha(102);
            look.otherFill = other;
            look.text = StyledText{unscaled("small"), paletteColor("basic_1")};
        },
        [&](const DesignConfigModern &) {
            look.fill = paletteColor(dark ? "basic_1" : "plain_1");
            look.currentFill = paletteColor("secondary");
            look.otherFill = Qt::transparent;
            look.otherSize = 6;
            look.otherBorder = paletteColor(dark ? "basic_3" : "basic_2");
            look.otherBorderWidth = 2;
            TextStyle text = withWeight(unscaled("small_2"), 700);
            text.height = 1.0;
            look.text = StyledText{text, paletteColor(dark ? "basic_3" : "basic_1")};
        });
    return look;
}

PromoBarView PromoBarView::build(const std::vector<Recommendation> &recommendations, const std::vector<Promotion> &promotions)
{
    PromoBarView view;
    view.entries = promoEntries(recommendations, promotions);
    view.radius = presetValue(scale::f(config().rounded_card.value_or(16)), scale::f(config().rounded_card.value_or(16)), 0.0);
    view.cardSide = wideScreen() ? scale::f(500) : scale::w(344);
    view.indicatorPadding = presetValue(scale::h(20), scale::h(10), scale::h(20));
    view.pagePaddingX = presetValue(0.0, 0.0, scale::w(20));
    view.pagePaddingY = presetValue(0.0, 0.0, scale::h(20));
    view.slider = SliderLook::decide();
    for (const Promotion &p : promotions)
        if (!p.imageUrl.trimmed().isEmpty())
            view.preload << p.imageUrl.trimmed();
    for (const Recommendation &r : recommendations)
        if (!r.imageUrl.trimmed().isEmpty())
            view.preload << r.imageUrl.trimmed();
    return view;
}

IdleView IdleView::build(const QStringList &images)
{
    IdleView view;
    view.images = images;
    view.background = presetValue(paletteColor("plain_1"), paletteColor("basic_3"), paletteColor("general"));
    view.indicatorPadding = scale::h(20);
    view.slider = SliderLook::decide();
    return view;
}

} // namespace gs
