#pragma once

#include "design_preset_block.h"

namespace gs {

struct DesignClassicPreset {
    static const DesignPresetLayout &layout();
};

// The classic preset's block under `design_config_classic`, and its full form.
using DesignConfigClassicOptional = DesignPresetOptional<DesignClassicPreset>;
using DesignConfigClassic = DesignPresetFull<DesignClassicPreset>;

} // namespace gs
