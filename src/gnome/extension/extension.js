// The entry point for GNOME Shell's legacy extension loader (GNOME 43): it hands the
// shell's libraries to the service, which holds all of the logic.

/* exported init, enable, disable */

const {Gio, GLib, Meta, Shell, Clutter} = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();
const {KivrelService} = Me.imports.service;

let service = null;

function init() {
}

function enable() {
    service = new KivrelService({Gio, GLib, Meta, Shell, Clutter, Main}, Me.dir);
    service.enable();
}

function disable() {
    service.disable();
    service = null;
}
