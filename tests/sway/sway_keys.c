// A keyboard of a given layout on a Wayland compositor (zwp_virtual_keyboard_v1), as a
// person's keyboard is: `sway_keys de` compiles the layout "de" (rules evdev, model pc105)
// with xkbcommon, hands the keymap to the compositor and keeps the keyboard until its
// standard input ends. It reads words a line at a time: +KEY presses a key, -KEY lets it
// go, where KEY is an xkb key name (AB10, LCTL, LALT) or an evdev code (53); @MS waits
// that many milliseconds. Each key is followed by the modifiers it changed, as a
// keyboard's own state would give them. Each line is answered with "done" once the
// compositor has handled it; an empty line only asks that. Exit code 2 when the
// compositor offers no virtual keyboards.

#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "key_steps.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

static struct wl_seat* seat;
static struct zwp_virtual_keyboard_manager_v1* manager;

static void global(void* data, struct wl_registry* registry, uint32_t name,
                   const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static const struct wl_registry_listener registryListener = {global, keyStepsGlobalRemoved};

static struct zwp_virtual_keyboard_v1* keyboard;
static struct xkb_keymap* keymap;
static struct xkb_state* state;

/// The keymap of the layout, handed to the compositor in a memory file; 0 when done.
static int giveKeymap(const char* layout) {
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                     : NULL;
    if (!keymap) {
        fprintf(stderr, "sway_keys: no keymap for the layout %s\n", layout);
        return 1;
    }
    state = xkb_state_new(keymap);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("sway_keys-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
        fprintf(stderr, "sway_keys: the keymap could not be written\n");
        return 1;
    }
    free(text);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);
    return 0;
}

static uint32_t milliseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

/// The xkb key code of a key name or an evdev code; 0 when there is no such key.
static xkb_keycode_t keyCode(const char* key) {
    char* end = NULL;
    const unsigned long evdev = strtoul(key, &end, 10);
    if (end != key && *end == '\0') return (xkb_keycode_t)evdev + 8;
    const xkb_keycode_t code = xkb_keymap_key_by_name(keymap, key);
    return code == XKB_KEYCODE_INVALID ? 0 : code;
}

/// One word: a key pressed (+KEY) or let go (-KEY); 0 when done.
static int type(struct wl_display* display, const char* word) {
    (void)display;
    const xkb_keycode_t code = word[0] == '+' || word[0] == '-' ? keyCode(word + 1) : 0;
    if (!code) {
        fprintf(stderr, "sway_keys: expected +KEY, -KEY or @MS, got %s\n", word);
        return 1;
    }
    const int pressed = word[0] == '+';
    zwp_virtual_keyboard_v1_key(keyboard, milliseconds(), code - 8,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                        : WL_KEYBOARD_KEY_STATE_RELEASED);
    // The compositor keeps no state of this keyboard's modifiers: they follow the key.
    if (xkb_state_update_key(state, code, pressed ? XKB_KEY_DOWN : XKB_KEY_UP) &
        (XKB_STATE_MODS_EFFECTIVE | XKB_STATE_LAYOUT_EFFECTIVE))
        zwp_virtual_keyboard_v1_modifiers(
            keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: sway_keys LAYOUT < steps\n");
        return 1;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "sway_keys: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !manager) {
        fprintf(stderr, "sway_keys: the compositor offers no seat or no virtual keyboards\n");
        return 2;
    }
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    if (giveKeymap(argv[1]) != 0) return 1;
    int result = wl_display_roundtrip(display) < 0;
    if (result == 0) result = keyStepsFromInput(display, type);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return result;
}
