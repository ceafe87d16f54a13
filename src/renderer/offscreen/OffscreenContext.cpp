/*
 * Sets up a windowless OpenGL or OpenGL ES context through EGL, then rebinds and destroys it on
 * request. Creation runs as a chain in which each step needs the one before: display,
 * initialisation, API, config, context, binding. An object exists only once the whole chain has
 * succeeded, so the other methods can use its display and context without checking them.
 */
#include "renderer/offscreen/OffscreenContext.h"

#include <epoxy/egl.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace zantu::gfx {

// Plain values with no destructor: dropping a Handles releases nothing in EGL, so the context has
// to be destroyed explicitly. Defining the type here keeps EGL types out of the header.
struct OffscreenContext::Handles {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

[[noreturn]] void fail(const char* step) {
    std::ostringstream message;
    message << "Unable to create an offscreen OpenGL context: " << step << " failed (EGL error 0x" << std::hex
            << eglGetError() << ").";
    throw std::runtime_error(message.str());
}

} // namespace

OffscreenContext::OffscreenContext(std::unique_ptr<Handles> handles, GlDialect dialect)
    : m_handles(std::move(handles)), m_dialect(dialect) {}

std::unique_ptr<OffscreenContext> OffscreenContext::create(GlDialect dialect) {
    // Passing no display asks for the client extensions, which can be queried before any display
    // exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        throw std::runtime_error("Unable to create an offscreen OpenGL context: EGL has no surfaceless platform "
                                 "(Mesa's EGL_MESA_platform_surfaceless is required).");
    }
    auto handles = std::make_unique<Handles>();
    // The default display would try X11 first, which fails without a display server.
    handles->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (handles->display == EGL_NO_DISPLAY) {
        fail("eglGetPlatformDisplayEXT");
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(handles->display, &major, &minor) != EGL_TRUE) {
        fail("eglInitialize");
    }
    // The dialect steers three choices that must agree: the bound API, the config's renderable
    // type and the requested version. The API binding is per thread and must precede
    // eglCreateContext, which makes a context for whichever API is bound.
    const bool es = dialect == GlDialect::Es30;
    // The display is never terminated: EGL shares one per platform across the process, so ending it would pull
    // it from under other contexts.
    if (eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API) != EGL_TRUE) {
        fail("eglBindAPI");
    }
    // The surface type is spelled out because EGL otherwise looks for window configs, although no
    // pbuffer is ever made here. The colour sizes are minimums.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Finding no match still counts as success in EGL, so the count is tested too; the message
    // then shows 0x3000, EGL_SUCCESS.
    if (eglChooseConfig(handles->display, configAttributes, &config, 1, &configCount) != EGL_TRUE || configCount < 1) {
        fail("eglChooseConfig");
    }
    const EGLint desktopAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    handles->context =
        eglCreateContext(handles->display, config, EGL_NO_CONTEXT, es ? esAttributes : desktopAttributes);
    if (handles->context == EGL_NO_CONTEXT) {
        fail("eglCreateContext");
    }
    if (eglMakeCurrent(handles->display, EGL_NO_SURFACE, EGL_NO_SURFACE, handles->context) != EGL_TRUE) {
        eglDestroyContext(handles->display, handles->context);
        fail("eglMakeCurrent");
    }
    return std::unique_ptr<OffscreenContext>(new OffscreenContext(std::move(handles), dialect));
}

OffscreenContext::~OffscreenContext() {
    // Unbinds only when this context is current on the calling thread, leaving another one bound
    // there undisturbed. EGL would otherwise put off the destruction until the context stopped
    // being current.
    if (eglGetCurrentContext() == m_handles->context) {
        eglMakeCurrent(m_handles->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(m_handles->display, m_handles->context);
    // The display is shared process-wide by EGL; terminating it would pull it from under other contexts.
}

// A context can be current on only one thread at a time, so this throws while another thread still
// holds it.
void OffscreenContext::makeCurrent() {
    if (eglMakeCurrent(m_handles->display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_handles->context) != EGL_TRUE) {
        fail("eglMakeCurrent");
    }
}

} // namespace zantu::gfx
