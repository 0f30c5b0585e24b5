/*
 * Supplies the classic preset's text styles and palettes through one shared layout. The styles mix
 * two font families, and two of the rows give no width or weight axis, which leaves their font
 * variations empty. A full block starts from the default column, so it looks dark unless it is
 * filled from a light one.
 */
#include "design_config_classic.h"

namespace gs {

namespace {

// key, family, size, line height, letter spacing (px), wght, wdth
constexpr BuiltInTextStyle kClassicTextStyles[] = {
    {"small", "Pragmatica", 12, 15, 0.48, 550, 90},
    {"small_2", "Pragmatica", 14, 15, 0.42, 500, 90},
    {"medium", "Pragmatica", 20, 20, 0.4, 600, 80},
    {"name", "Helsa Display", 50, 50, -1.0, std::nullopt, std::nullopt},
    {"basic", "Pragmatica", 50, 50, -0.5, 378, 65},
    {"big", "Helsa Display", 110, 90, -2.2, std::nullopt, std::nullopt},
    {"title", "Helsa Display", 70, 60, -1.4, 400, 60},
};

// key, default, light, dark (the default palette is the dark one)
constexpr BuiltInColor kClassicColors[] = {
    {"basic_1", 0xF8F8F8, 0x080808, 0xF8F8F8},
    {"basic_2", 0xD8D8D8, 0x303030, 0xD8D8D8},
    {"basic_3", 0x080808, 0xF8F8F8, 0x080808},
    {"dark_1", 0x808080, 0x808080, 0x808080},
    {"dark_2", 0x686868, 0x686868, 0x686868},
    {"superdark", 0x303030, 0xD8D8D8, 0x303030},
    {"plain_1", 0x000000, 0xFFFFFF, 0x000000},
    {"general", 0xD1B155, 0x977C2C, 0xD1B155},
    {"secondary", 0x625225, 0x625225, 0x625225},
    {"tertiary", 0xF4B500, 0xF4B500, 0xF4B500},
    {"hint", 0xFFF1DC, 0xFCFCFC, 0xFFF1DC},
    {"error", 0xD15555, 0xD15555, 0xD15555},
    {"success", 0x51CF5E, 0x51CF5E, 0x51CF5E},
    {"process", 0xFFDC60, 0xCD9800, 0xFFDC60},
};

} // namespace

// The returned reference stays valid for the whole run, as blocks store its address and copies of
// a block share it.
const DesignPresetLayout &DesignClassicPreset::layout()
{
    // The first name is reported by the optional block, the second by the full one.
    static const DesignPresetLayout layout("DesignConfigClassicOptional", "DesignConfigClassic", kClassicTextStyles, kClassicColors);
    return layout;
}

} // namespace gs
