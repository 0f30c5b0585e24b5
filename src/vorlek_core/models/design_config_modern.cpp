/*
 * Supplies the modern preset's text styles and palettes through one shared layout. Two styles have
 * no letter spacing, which stays unset rather than becoming 0. The default and light palettes
 * differ in one row, `process`: a default-constructed full block gets 0x5F4E11, while light()
 * gives 0xD8B845.
 */
#include "design_config_modern.h"

namespace gs {

namespace {

// key, family, size, line height, letter spacing (px), wght, wdth
constexpr BuiltInTextStyle kModernTextStyles[] = {
    {"small", "Pragmatica", 12, 15, 0.48, 550, 90},
    {"small_2", "Pragmatica", 14, 15, 0.56, 650, 80},
    {"medium", "Pragmatica", 20, 20, 0.8, 650, 80},
    {"name", "Pragmatica", 42, 40, std::nullopt, 800, 60},
    {"basic", "Pragmatica", 60, 50, std::nullopt, 800, 60},
    {"big", "Pragmatica", 100, 80, -1.0, 760, 55},
};

// key, default, light, dark
constexpr BuiltInColor kModernColors[] = {
    {"basic_1", 0xF0F0F0, 0xF0F0F0, 0x202020},
    {"basic_2", 0xD0D0D0, 0xD0D0D0, 0xD0D0D0},
    {"basic_3", 0x202020, 0x202020, 0xF0F0F0},
    {"plain_1", 0x000000, 0x000000, 0xFFFFFF},
    {"general", 0xFF6060, 0xFF6060, 0x490606},
    {"secondary", 0xFFDC60, 0xFFDC60, 0xCB552A},
    {"tertiary", 0xFFEEB1, 0xFFEEB1, 0xFFEEB1},
    {"dark_1", 0x583030, 0x583030, 0xA34522},
    {"green", 0x00740C, 0x00740C, 0x00740C},
    {"error", 0x7F0000, 0x7F0000, 0xFF4343},
    {"success", 0x027F00, 0x027F00, 0x037F00},
    {"process", 0x5F4E11, 0xD8B845, 0xAB900A},
    {"hint", 0xFFF1DC, 0xFFF1DC, 0x981F1F},
};

} // namespace

// Called by the constructor of each modern block, so after the first call it has to be cheap, and
// it is: it just returns the existing object.
const DesignPresetLayout &DesignModernPreset::layout()
{
    static const DesignPresetLayout layout("DesignConfigModernOptional", "DesignConfigModern", kModernTextStyles, kModernColors);
    return layout;
}

} // namespace gs
