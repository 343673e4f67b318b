// Types keys into KWin through its fake-input Wayland protocol (org_kde_kwin_fake_input),
// as a person would: `kwin_keys +29 +56 +105 -105 -56 -29` presses Ctrl, Alt and Left
// (evdev codes) and lets them go in reverse. It ends after a round trip, when KWin has
// handled every key. Exit code 2 when KWin offers no fake input.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input* fakeInput;

static void global(void* data, struct wl_registry* registry, uint32_t name,
                   const char* interface, uint32_t version) {
    (void)data;
    // keyboard_key came with version 4.
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void globalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {global, globalRemove};

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_keys: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        fprintf(stderr, "kwin_keys: the compositor offers no org_kde_kwin_fake_input 4\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "kivrel tests", "typing keys in tests");
    for (int i = 1; i < argc; ++i) {
        const char* key = argv[i];
        if ((key[0] != '+' && key[0] != '-') || key[1] == '\0') {
            fprintf(stderr, "kwin_keys: expected +CODE or -CODE, got %s\n", key);
            return 1;
        }
        org_kde_kwin_fake_input_keyboard_key(fakeInput, (uint32_t)strtoul(key + 1, NULL, 10),
                                             key[0] == '+' ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                           : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    // KWin handles requests in order: once the round trip is back, so are the keys.
    const int result = wl_display_roundtrip(display) < 0 ? 1 : 0;
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return result;
}
