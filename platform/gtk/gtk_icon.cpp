// GTK backend: the program's icon as the desktop wants it for a window: every frame of the
// Windows icon file the program carries (16, 32, 48 and 256 pixels), given to the window as its
// icon list (_NET_WM_ICON), from which the panel, the window list and Alt+Tab each take the size
// they show. Stands on GdkPixbuf; the icon file's directory is read here, each frame decoded by
// GdkPixbuf's own ICO or PNG loader.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_ref.h"
#include "res/embedded_resources.h"

namespace plat {
namespace gtk {

namespace {

uint32_t Little32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

GdkPixbuf* DecodePicture(const char* type, const void* bytes, size_t size) {
  g_autoptr(GdkPixbufLoader) loader =
      type ? gdk_pixbuf_loader_new_with_type(type, nullptr) : gdk_pixbuf_loader_new();
  if (!loader) return nullptr;
  if (!gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(bytes), size, nullptr) ||
      !gdk_pixbuf_loader_close(loader, nullptr)) {
    gdk_pixbuf_loader_close(loader, nullptr);
    return nullptr;
  }
  // The loader's picture goes with the loader: the caller gets a reference of its own.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

std::vector<GdkPixbuf*> IconFrames(int iconResource) {
  std::vector<GdkPixbuf*> frames;
  const void* file = nullptr;
  size_t size = 0;
  if (!client_res::FindEmbedded("ICO", unsigned(iconResource), &file, &size) || size < 6) return frames;
  const auto* bytes = static_cast<const unsigned char*>(file);
  const size_t count = bytes[4] | bytes[5] << 8;
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
    const unsigned char* entry = bytes + 6 + 16 * i;
    const size_t length = Little32(entry + 8), offset = Little32(entry + 12);
    if (offset > size || length > size - offset || length < 4) continue;
    const unsigned char* data = bytes + offset;
    GdkPixbuf* frame = nullptr;
    if (memcmp(data, kPng, sizeof kPng) == 0) {
      frame = DecodePicture("png", data, length);
    } else {
      // A bitmap frame is read as an icon file of that one frame.
      std::vector<unsigned char> one(6 + 16 + length);
      memcpy(one.data(), bytes, 4);
      one[4] = 1;
      one[5] = 0;
      memcpy(one.data() + 6, entry, 12);
      const uint32_t at = 6 + 16;
      for (int b = 0; b < 4; ++b) one[6 + 12 + b] = static_cast<unsigned char>(at >> (8 * b));
      memcpy(one.data() + at, data, length);
      frame = DecodePicture("ico", one.data(), one.size());
    }
    if (frame) frames.push_back(frame);
  }
  return frames;
}

void SetWindowIcon(GtkWindow* window, int iconResource) {
  const std::vector<ObjectRef<GdkPixbuf>> frames = AdoptAll(IconFrames(iconResource));
  g_autoptr(GList) list = nullptr;
  for (const ObjectRef<GdkPixbuf>& frame : frames) list = g_list_append(list, frame.get());
  gtk_window_set_icon_list(window, list);
}

}  // namespace gtk
}  // namespace plat
