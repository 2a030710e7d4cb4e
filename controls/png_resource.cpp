#include "controls/png_resource.h"

std::unique_ptr<plat::Image> LoadPngResource(uint16_t id) {
  const void* bytes = nullptr;
  size_t size = 0;
  if (!plat::FindPngResource(id, &bytes, &size)) {
    bytes = nullptr;
    size = 0;  // decoding nothing gives the failed image
  }
  return plat::Image::Decode(bytes, size);
}
