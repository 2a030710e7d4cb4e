// GTK backend: one reference to a GLib object, a variant or a boxed value held where g_autoptr
// (which is for variables of a scope, and for the types GLib's libraries declare) does not fit:
// by a member, or for a type without an automatic cleanup. The reference goes with its holder,
// or when another takes its place (reset); release() hands it on. Stands on GLib.
#pragma once
#include <glib-object.h>

#include <memory>
#include <vector>

namespace plat {
namespace gtk {

template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* value) const {
    Release(value);
  }
};

// Takes over a reference the caller has (g_object_ref, a _new call, a "transfer full" answer).
template <typename T>
using ObjectRef = std::unique_ptr<T, ReleaseWith<g_object_unref>>;
using VariantRef = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;
// Any other value that one call gives back: Owned<PangoFontMetrics, pango_font_metrics_unref>.
template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

// Takes over the reference of each object of `objects` (a list GLib's caller owns whole).
template <typename T>
std::vector<ObjectRef<T>> AdoptAll(const std::vector<T*>& objects) {
  std::vector<ObjectRef<T>> owned;
  for (T* object : objects) owned.emplace_back(object);
  return owned;
}

}  // namespace gtk
}  // namespace plat
