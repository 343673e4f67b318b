// The tests' own extension: turns on the shell's unsafe mode, so that the tests can
// place windows through org.gnome.Shell.Eval. Never installed outside the tests.

/* exported init, enable, disable */

function init() {
}

function enable() {
    global.context.unsafe_mode = true;
}

function disable() {
    global.context.unsafe_mode = false;
}
