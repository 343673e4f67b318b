// Types keys into KWin through its fake-input Wayland protocol (org_kde_kwin_fake_input),
// as a person would: `kwin_keys +29 +56 +105 -105 -56 -29` presses Ctrl, Alt and Left
// (evdev codes) and lets them go in reverse; `@300` waits 300 ms (after KWin has handled
// the keys before it). It ends after a round trip, when KWin has handled every key. Exit
// code 2 when KWin offers no fake input.
//
// `kwin_keys -` reads such words from its standard input, a line at a time, and answers
// each line with "done" once KWin has handled its keys: one fake keyboard (whose keys stay
// down between lines) for a test that waits for what each step did before the next.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "key_steps.h"

static struct org_kde_kwin_fake_input* fakeInput;

static void global(void* data, struct wl_registry* registry, uint32_t name,
                   const char* interface, uint32_t version) {
    (void)data;
    // keyboard_key came with version 4.
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static const struct wl_registry_listener registryListener = {global, keyStepsGlobalRemoved};

/// One word: a key pressed (+CODE) or let go (-CODE); 0 when done.
static int type(struct wl_display* display, const char* word) {
    (void)display;
    if ((word[0] != '+' && word[0] != '-') || word[1] == '\0') {
        fprintf(stderr, "kwin_keys: expected +CODE, -CODE or @MS, got %s\n", word);
        return 1;
    }
    org_kde_kwin_fake_input_keyboard_key(fakeInput, (uint32_t)strtoul(word + 1, NULL, 10),
                                         word[0] == '+' ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                        : WL_KEYBOARD_KEY_STATE_RELEASED);
    return 0;
}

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
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "-") == 0) {
        result = keyStepsFromInput(display, type);
    } else {
        for (int i = 1; i < argc && result == 0; ++i) {
            result = keyStepWait(display, argv[i]);
            if (result < 0) result = type(display, argv[i]);
        }
    }
    // KWin handles requests in order: once the round trip is back, so are the keys.
    if (result == 0 && wl_display_roundtrip(display) < 0) result = 1;
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return result;
}
