/*
 * Supplies the basic preset's text styles and its colours for three palettes, bundled in one
 * shared layout. Blocks of this preset take their keys, their class names and their built-in
 * values from it. Row order matters, because it is also the order in which keys are written.
 */
#include "design_config_basic.h"

namespace gs {

namespace {

// key, family, size, line height, letter spacing (px), wght, wdth
constexpr BuiltInTextStyle kBasicTextStyles[] = {
    {"small", "Pragmatica", 12, 15, 0.48, 450, 90},
    {"small_2", "Pragmatica", 14, 17, 0.24, 600, 80},
    {"g_small_2", "Pragmatica", 16, 18, 0.32, 600, 80},
    {"medium", "Pragmatica", 20, 20, 0.4, 600, 80},
    {"name", "Pragmatica", 40, 35, -0.4, 700, 50},
    {"basic", "Pragmatica", 60, 50, -0.6, 700, 50},
    {"big", "Pragmatica", 100, 80, -2.0, 700, 50},
};

// key, default, light, dark
constexpr BuiltInColor kBasicColors[] = {
    {"plain_1", 0xFFFFFF, 0xFEFEFE, 0x000000},
    {"plain_2", 0x000000, 0x000000, 0xFFFFFF},
    {"basic_1", 0xF8F8F8, 0xF8F8F8, 0x202020},
    {"basic_2", 0xD8D8D8, 0xD8D8D8, 0x646464},
    {"basic_3", 0x101010, 0x101010, 0xF8F8F8},
    {"dark_1", 0x606060, 0x606060, 0x606060},
    {"superdark", 0x383838, 0x383838, 0x383838},
    {"light", 0x202020, 0x202020, 0xD8D8D8},
    {"general", 0xFF1E1E, 0xFF1E1E, 0xFF4040},
    {"general_v2", 0x008D42, 0x008D42, 0x008D42},
    {"secondary", 0xFEC001, 0xFEC001, 0xD4A000},
    {"secondary_v2", 0xFE9901, 0xFE9901, 0xFE9901},
    {"green", 0x43AF00, 0x43AF00, 0x43AF00},
    {"error", 0xFF1E1E, 0xFF1E1E, 0xFF1E1E},
    {"success", 0x42AF00, 0x42AF00, 0x43AF00},
    {"hint", 0xFFF1DC, 0xFFF1DC, 0x505050},
    {"process", 0xFEC001, 0xFEC001, 0xFEC001},
};

} // namespace

// Every basic block keeps a pointer to this layout, so it must live as long as the program;
// returning a temporary would leave the blocks dangling.
const DesignPresetLayout &DesignBasicPreset::layout()
{
    // Built once, on the first call, and that initialisation is thread-safe in C++. The layout
    // only views the two tables, which works because they have static storage.
    static const DesignPresetLayout layout("DesignConfigBasicOptional", "DesignConfigBasic", kBasicTextStyles, kBasicColors);
    return layout;
}

} // namespace gs
