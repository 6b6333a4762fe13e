/*
 * Probes which GL renderer EGL offers on a GDK display, for X11 and Wayland only. gl_renderer
 * obtains an EGL display through the platform extension, initialises it, binds OpenGL ES and picks
 * a config with pbuffer and ES2 support. current_renderer then makes a 1×1 pbuffer context current
 * just long enough to read GL_RENDERER. Any failing step yields nullopt, and once initialised the
 * display is terminated on every path.
 */
#include "gl_renderer.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

#include <memory>

namespace vessa::shell::gtk {

namespace {

// Through the EXT entry point, which EGL 1.4 libraries offer too; asking
// for an extension that is missing would end the process in libepoxy.
EGLDisplay platform_display(EGLenum platform, const char* extension, void* native) {
  // Queried against EGL_NO_DISPLAY, so these are client extensions, known before any display
  // exists.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
      !epoxy_has_egl_extension(EGL_NO_DISPLAY, extension))
    return EGL_NO_DISPLAY;
  return eglGetPlatformDisplayEXT(platform, native, nullptr);
}

EGLDisplay egl_display(GdkDisplay* display) {
  if (!epoxy_has_egl()) return EGL_NO_DISPLAY;
  if (GDK_IS_X11_DISPLAY(display))
    return platform_display(EGL_PLATFORM_X11_EXT, "EGL_EXT_platform_x11", gdk_x11_display_get_xdisplay(display));
  if (GDK_IS_WAYLAND_DISPLAY(display))
    return platform_display(EGL_PLATFORM_WAYLAND_EXT, "EGL_EXT_platform_wayland",
                            gdk_wayland_display_get_wl_display(display));
  // A display that is neither X11 nor Wayland gets no EGL display.
  return EGL_NO_DISPLAY;
}

// The display stays initialised only for the probe: it releases the driver's
// threads and buffers before WebKit starts.
struct Terminate {
  // EGLDisplay is a void pointer, so unique_ptr<void> can hold it and call eglTerminate when the
  // guard leaves scope.
  void operator()(void* egl) const { eglTerminate(egl); }
};
using EglDisplayPtr = std::unique_ptr<void, Terminate>;

std::optional<std::string> current_renderer(EGLDisplay egl, EGLConfig config) {
  const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return std::nullopt;
  const EGLint surface_attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(egl, config, surface_attributes);
  std::optional<std::string> name;
  // glGetString only answers with a current context; the context is released again before the
  // surface and context are destroyed.
  if (surface != EGL_NO_SURFACE && eglMakeCurrent(egl, surface, surface, context)) {
    if (const auto* renderer = glGetString(GL_RENDERER)) name = reinterpret_cast<const char*>(renderer);
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  // Once the context exists, cleanup runs whether the surface creation or make-current failed or
  // not.
  if (surface != EGL_NO_SURFACE) eglDestroySurface(egl, surface);
  eglDestroyContext(egl, context);
  return name;
}

}  // namespace

std::optional<std::string> gl_renderer(GdkDisplay* display) {
  EGLDisplay egl = egl_display(display);
  if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return std::nullopt;
  // The guard is taken only after eglInitialize succeeds, so every later return terminates an
  // initialised display.
  EglDisplayPtr initialised(egl);
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return std::nullopt;
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  // Only one config is asked for; a count below one means nothing matched.
  if (!eglChooseConfig(egl, wanted, &config, 1, &count) || count < 1) return std::nullopt;
  return current_renderer(egl, config);
}

}  // namespace vessa::shell::gtk
