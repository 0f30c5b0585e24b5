#pragma once

namespace gs {

// How dish pictures are cut: `product_image_shape` "rectangle", else square.
enum class ProductImageShape { rectangle, square };

} // namespace gs
