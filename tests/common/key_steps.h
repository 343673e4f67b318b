// What the tests' key-typing clients (kwin_keys, sway_keys) share: steps as words, where
// @MS waits that many milliseconds once the compositor has handled what came before, and
// the loop that reads them from standard input a line at a time, answering each line with
// "done" once the compositor has handled it. Each client types its own +KEY and -KEY.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

/// A client's typing of one word; 0 when done.
typedef int (*KeyStepTyper)(struct wl_display* display, const char* word);

static void keyStepsGlobalRemoved(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

/// A wait (@MS): 0 when done; -1 when the word is no wait.
static int keyStepWait(struct wl_display* display, const char* word) {
    if (word[0] != '@') return -1;
    if (wl_display_roundtrip(display) < 0) return 1;
    const long ms = strtol(word + 1, NULL, 10);
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
    return 0;
}

/// Reads lines of words from standard input until it ends or a word fails; 0 when all
/// were typed.
static int keyStepsFromInput(struct wl_display* display, KeyStepTyper type) {
    int result = 0;
    char line[4096];
    while (result == 0 && fgets(line, sizeof line, stdin)) {
        for (char* word = strtok(line, " \t\n"); word && result == 0;
             word = strtok(NULL, " \t\n")) {
            result = keyStepWait(display, word);
            if (result < 0) result = type(display, word);
        }
        if (result == 0 && wl_display_roundtrip(display) < 0) result = 1;
        if (result == 0) printf("done\n");
        fflush(stdout);
    }
    return result;
}
