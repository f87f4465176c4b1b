/*
 * Starts GStreamer once per process and caches the result, and reports whether a named element
 * factory is installed.
 */
#include "platform/media/GstRuntime.h"

#include <gst/gst.h>

namespace mervo {

bool InitGstreamer() {
  static const bool ok = [] {
    GError* error = nullptr;
    const bool started = gst_init_check(nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return started;
  }();
  return ok;
}

// The lookup's reference is dropped at once, since only the factory's existence matters.
bool HasGstElement(const char* name) {
  GstElementFactory* factory = gst_element_factory_find(name);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

}  // namespace mervo
