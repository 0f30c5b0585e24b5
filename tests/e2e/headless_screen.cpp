// Preloaded into cage by the kiosk test: its headless output stands in for
// the box's screen, and what it shows is read back with grim.
//
// Size: wlroots 0.15 gives every headless output a fixed 1280×720 mode, and
// cage 0.1.4 offers no protocol to change an output's mode afterwards; a
// screen on the box comes with the mode it prefers. So the one call that
// makes the output is given the size of GS_HEADLESS_OUTPUT_SIZE ("WxH").
//
// Read back: once a client's buffer covers the output exactly (which is
// what the display is for), cage 0.1.4 tries to scan that buffer out
// directly on every frame. The headless backend refuses it only when the
// output commits, after wlroots has already taken the frame's damage for
// that commit; cage then finds nothing left to composite, and the output
// (and every screenshot of it) keeps the last frame cage did composite,
// black before the display's first. The output is therefore locked to
// composited frames, as wlroots' screen capture itself locks it while a
// copy is pending: cage draws exactly what it would scan out.
//
// Nothing else in cage or wlroots is touched, and the clients cage starts
// (the display, Xwayland) are not given the library: a sanitizer build of
// the display insists on its own runtime coming first.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

struct wlr_backend;
struct wlr_output;

extern "C" void wlr_output_lock_attach_render(wlr_output *output, bool lock);

__attribute__((constructor)) static void keepToCage()
{
    unsetenv("LD_PRELOAD");
}

extern "C" __attribute__((visibility("default"))) wlr_output *wlr_headless_add_output(wlr_backend *backend, unsigned int width,
                                                                                       unsigned int height)
{
    using AddOutput = wlr_output *(*)(wlr_backend *, unsigned int, unsigned int);
    static const auto next = reinterpret_cast<AddOutput>(dlsym(RTLD_NEXT, "wlr_headless_add_output"));
    if (!next)
        return nullptr;
    unsigned int w = 0;
    unsigned int h = 0;
    const char *size = std::getenv("GS_HEADLESS_OUTPUT_SIZE");
    if (size && std::sscanf(size, "%ux%u", &w, &h) == 2 && w > 0 && h > 0) {
        width = w;
        height = h;
    }
    wlr_output *output = next(backend, width, height);
    if (output)
        wlr_output_lock_attach_render(output, true);
    return output;
}
