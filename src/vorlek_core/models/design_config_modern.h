#pragma once

#include "design_preset_block.h"

namespace gs {

struct DesignModernPreset {
    static const DesignPresetLayout &layout();
};

// The modern preset's block under `design_config_modern`, and its full form.
using DesignConfigModernOptional = DesignPresetOptional<DesignModernPreset>;
using DesignConfigModern = DesignPresetFull<DesignModernPreset>;

} // namespace gs
