// The entry point for GNOME Shell's legacy extension loader (GNOME 43 and 44): it hands
// the shell's libraries to the service, which holds all of the logic. The service is an
// ES module, which this loader reaches through import(): the service starts once it has
// loaded, unless the extension was disabled meanwhile.

/* exported init, enable, disable */

const {Gio, GLib, Meta, Shell, Clutter, St, Cogl} = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();

let service = null;
let enabled = false;

function init() {
}

function enable() {
    enabled = true;
    import(Me.dir.get_child('service.js').get_uri()).then(({KivrelService}) => {
        if (!enabled || service)
            return;
        service = new KivrelService({Gio, GLib, Meta, Shell, Clutter, St, Cogl, Main}, Me.dir);
        service.enable();
    }).catch(e => logError(e, 'Kivrel: the extension could not start'));
}

function disable() {
    enabled = false;
    service?.disable();
    service = null;
}
