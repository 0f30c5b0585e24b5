#pragma once

#include "design_preset_block.h"

namespace gs {

struct DesignBasicPreset {
    static const DesignPresetLayout &layout();
};

// The basic preset's block under `design_config_basic`, and its full form.
using DesignConfigBasicOptional = DesignPresetOptional<DesignBasicPreset>;
using DesignConfigBasic = DesignPresetFull<DesignBasicPreset>;

} // namespace gs
