// Loads the extension's ES-module entry point (GNOME 45 and later) in gjs, with the
// shell's modules stubbed (a resource at their addresses, given first) and the shell's
// `global` played here, and checks that enable() reaches the shared service (it exports
// its object and takes org.kivrel.Shell on the session bus) and that disable() undoes it.
// Arguments: the stubs' resource file and the extension's folder, extension-module.js in
// it as extension.js. Exits 0 when every check held.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

const [resource, folder] = System.programArgs;
Gio.Resource.load(resource)._register();

const failures = [];
function check(condition, what) {
    print(`${condition ? 'ok' : 'FAILED'}: ${what}`);
    if (!condition)
        failures.push(what);
}

// The shell's window manager, counting the handlers connected to it.
const handlers = new Map();
let nextHandler = 1;
globalThis.global = {
    window_manager: {
        connect(signal, handler) {
            handlers.set(nextHandler, signal);
            return nextHandler++;
        },
        disconnect(id) {
            handlers.delete(id);
        },
    },
};

function owner() {
    try {
        return Gio.DBus.session.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetNameOwner', new GLib.Variant('(s)', ['org.kivrel.Shell']),
            null, Gio.DBusCallFlags.NONE, 2000, null).deepUnpack()[0];
    } catch (e) {
        return null;
    }
}

/** Turns the main loop until the condition holds, 5 s at most. */
function waitFor(condition) {
    const end = GLib.get_monotonic_time() + 5000000;
    const context = GLib.MainContext.default();
    while (!condition() && GLib.get_monotonic_time() < end)
        context.iteration(false) || GLib.usleep(1000);
    return condition();
}

/** The exported object's Version, asked without blocking the loop that serves it. */
function version() {
    let answer = null;
    Gio.DBus.session.call('org.kivrel.Shell', '/org/kivrel/Shell',
        'org.freedesktop.DBus.Properties', 'Get',
        new GLib.Variant('(ss)', ['org.kivrel.Shell1', 'Version']), null,
        Gio.DBusCallFlags.NONE, 2000, null, (connection, result) => {
            try {
                answer = connection.call_finish(result).recursiveUnpack()[0];
            } catch (e) {
                answer = `${e}`;
            }
        });
    waitFor(() => answer !== null);
    return answer;
}

const dir = Gio.File.new_for_path(folder);
try {
    const {default: KivrelExtension} = await import(dir.get_child('extension.js').get_uri());
    const extension = new KivrelExtension({uuid: 'kivrel@kivrel.org', dir, path: folder});
    check(owner() === null, 'no one serves org.kivrel.Shell before enable()');
    extension.enable();
    check(waitFor(() => owner() !== null), 'enable() takes org.kivrel.Shell');
    check(version() === 1, 'the exported object answers Version 1');
    check([...handlers.values()].join() === 'filter-keybinding',
        "enable() filters the window manager's keybindings");
    extension.disable();
    check(waitFor(() => owner() === null), 'disable() gives org.kivrel.Shell back');
    check(handlers.size === 0, 'disable() disconnects from the window manager');
} catch (e) {
    check(false, `${e}\n${e.stack}`);
}
System.exit(failures.length ? 1 : 0);
