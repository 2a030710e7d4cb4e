// The program's pictures: PNG files carried among its resources, decoded on demand.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/graphics.h"

// Decodes PNG resource `id` into a new image that the caller owns. A missing or broken resource
// still gives an image: it measures 0 x 0 and draws nothing. Null only when no image object could
// be made at all. Two loads of one id give two independent images.
std::unique_ptr<plat::Image> LoadPngResource(uint16_t id);
