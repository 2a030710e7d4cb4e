// The program's pictures compiled into the Linux program, so that it needs no loose files.
#pragma once
#include <cstddef>

namespace client_res {

// `type` "PNG": the picture with that id; "ICON": the program icon 128 as a 48-pixel PNG; "ICO":
// the same icon with all its frames, as the Windows program carries it.
bool FindEmbedded(const char* type, unsigned id, const void** bytes, size_t* size);

}  // namespace client_res
