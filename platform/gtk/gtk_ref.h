// GTK backend: one reference to a GLib object, or to a variant, held by a member or a container,
// where g_autoptr (which is for variables of a scope) does not fit. The reference goes with its
// holder, or when another takes its place (reset); release() hands it on. Stands on GLib.
#pragma once
#include <glib-object.h>

#include <memory>

namespace plat {
namespace gtk {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// Takes over a reference the caller has (g_object_ref, a _new call, a "transfer full" answer).
template <typename T>
using ObjectRef = std::unique_ptr<T, ObjectUnref>;

struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantRef = std::unique_ptr<GVariant, VariantUnref>;

}  // namespace gtk
}  // namespace plat
