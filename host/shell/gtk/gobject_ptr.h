#pragma once
// Owning pointers for GLib-family objects, released with their own free function.
#include <glib-object.h>

#include <memory>

namespace vessa::shell::gtk {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* pointer) const {
    Free(pointer);
  }
};

template <class T, auto Free = g_object_unref>
using GPtr = std::unique_ptr<T, FreeWith<Free>>;

using GCharPtr = GPtr<gchar, g_free>;
using GErrorPtr = GPtr<GError, g_error_free>;

}  // namespace vessa::shell::gtk
