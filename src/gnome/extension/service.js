// Kivrel's companion inside GNOME Shell: it reports what the shell knows and does what
// the agent asks, over the D-Bus interface of org.kivrel.Shell1.xml. No navigation and
// no settings live here; the agent decides, the shell carries it out.
//
// An ES module that imports nothing: the entry point hands in the libraries and the
// shell's Main, so that both entry points share it, extension.js for the legacy loader
// of GNOME 43 and 44 (which reaches it through import()) and extension-module.js, the
// ES module GNOME 45 and later load. Everything enable() adds, disable() removes.

const BUS_NAME = 'org.kivrel.Shell';
const OBJECT_PATH = '/org/kivrel/Shell';
const INTERFACE = 'org.kivrel.Shell1';
const VERSION = 1;

const SCHEMA_ID = 'org.gnome.shell.extensions.kivrel';
const CHORD_SLOTS = 32;

// Where GNOME keeps the bindings that may already own one of the agent's chords.
const GNOME_BINDING_SCHEMAS = [
    'org.gnome.desktop.wm.keybindings',
    'org.gnome.mutter.keybindings',
    'org.gnome.mutter.wayland.keybindings',
    'org.gnome.shell.keybindings',
];

// Accelerator modifier names, as mutter's parser takes them, to bits of
// Meta.VirtualModifier (what MetaKeyBinding.get_modifiers() answers).
const MODIFIER_NAMES = {
    shift: 'SHIFT_MASK',
    control: 'CONTROL_MASK',
    ctrl: 'CONTROL_MASK',
    ctl: 'CONTROL_MASK',
    primary: 'CONTROL_MASK',
    alt: 'ALT_MASK',
    mod1: 'ALT_MASK',
    super: 'SUPER_MASK',
    mod4: 'SUPER_MASK',
    meta: 'META_MASK',
    hyper: 'HYPER_MASK',
};

/**
 * An accelerator ("<Control><Alt>Left") as {modifiers, key}: modifiers in
 * Meta.VirtualModifier bits, the key name in lower case; null when it is no accelerator.
 */
export function parseAccelerator(Meta, text) {
    let modifiers = 0;
    let rest = text.trim();
    for (let match; (match = /^<([^<>]+)>/.exec(rest)); rest = rest.slice(match[0].length)) {
        const mask = MODIFIER_NAMES[match[1].toLowerCase()];
        if (!mask)
            return null;
        modifiers |= Meta.VirtualModifier[mask];
    }
    if (rest === '' || /[<>\s]/.test(rest))
        return null;
    return {modifiers, key: rest.toLowerCase()};
}

export class KivrelService {
    /**
     * @param {object} shell - Gio, GLib, Meta, Shell, Clutter, St, Cogl and the shell's Main
     * @param {Gio.File} folder - the extension's folder (the interface file, schemas/)
     */
    constructor(shell, folder) {
        this._shell = shell;
        this._folder = folder;
        this._connection = null;
        this._exported = null;
        this._nameId = 0;
        this._startupId = 0;
        this._filterId = 0;
        this._chordSettings = null;
        this._owner = null;
        this._ownerWatch = 0;
        this._chords = [];
        this._conflicts = [];
        this._keyActor = null;
        this._grab = null;
        this._overlay = null;
    }

    enable() {
        const {Gio} = this._shell;
        const [, xml] = this._folder.get_child(`${INTERFACE}.xml`).load_contents(null);
        this._chordSettings = this._makeChordSettings();
        this._overlay = new KivrelOverlay(this._shell);
        this._connection = Gio.DBus.session;
        this._exported = Gio.DBusExportedObject.wrapJSObject(new TextDecoder().decode(xml), this);
        this._exported.export(this._connection, OBJECT_PATH);
        this._filterId = global.window_manager.connect('filter-keybinding',
            (wm, binding) => this._filterKeybinding(binding));
        // The name says "ready": while the shell starts, no binding runs (its action mode
        // is NONE) and its own D-Bus objects are not there yet.
        const layout = this._shell.Main.layoutManager;
        if (!layout._startingUp) {
            this._ownName();
            return;
        }
        this._startupId = layout.connect('startup-complete', () => {
            layout.disconnect(this._startupId);
            this._startupId = 0;
            this._ownName();
        });
    }

    _ownName() {
        const {Gio} = this._shell;
        this._nameId = Gio.bus_own_name_on_connection(this._connection, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        const {Gio} = this._shell;
        this._release();
        if (this._startupId)
            this._shell.Main.layoutManager.disconnect(this._startupId);
        this._startupId = 0;
        if (this._nameId)
            Gio.bus_unown_name(this._nameId);
        this._nameId = 0;
        global.window_manager.disconnect(this._filterId);
        this._filterId = 0;
        this._exported.unexport();
        this._exported = null;
        this._connection = null;
        this._chordSettings = null;
        this._overlay = null;
    }

    // --- the interface --------------------------------------------------------------

    get Version() {
        return VERSION;
    }

    ListWindows() {
        const {Meta} = this._shell;
        const display = global.display;
        const active = global.workspace_manager.get_active_workspace();
        const windows = display.sort_windows_by_stacking(
            display.get_tab_list(Meta.TabList.NORMAL_ALL, null)).reverse();
        return windows.map(w => {
            const frame = w.get_frame_rect();
            const workspace = w.is_on_all_workspaces() ? -1 : w.get_workspace()?.index() ?? -1;
            return [
                w.get_id(), frame.x, frame.y, frame.width, frame.height,
                w.get_title() ?? '', w.get_wm_class() ?? '', w.get_gtk_application_id() ?? '',
                Math.max(w.get_pid(), 0), workspace, w.get_monitor(),
                w.minimized, w.located_on_workspace(active), w.is_above(),
            ];
        });
    }

    ListMonitors() {
        const display = global.display;
        const primary = display.get_primary_monitor();
        const monitors = [];
        for (let i = 0; i < display.get_n_monitors(); i++) {
            const r = display.get_monitor_geometry(i);
            monitors.push([r.x, r.y, r.width, r.height, display.get_monitor_scale(i), i === primary]);
        }
        return monitors;
    }

    Activate(id) {
        const window = global.get_window_actors()
            .map(actor => actor.meta_window)
            .find(w => w.get_id() === id);
        if (!window)
            return false;
        this._shell.Main.activateWindow(window, global.display.get_current_time_roundtrip());
        return true;
    }

    SetChordsAsync([accelerators], invocation) {
        const {GLib} = this._shell;
        this._takeOwner(invocation.get_sender());
        const refused = this._bindChords(accelerators);
        invocation.return_value(new GLib.Variant('(as)', [refused]));
    }

    BeginKeyboardAsync(parameters, invocation) {
        const {GLib} = this._shell;
        this._takeOwner(invocation.get_sender());
        invocation.return_value(new GLib.Variant('(b)', [this._beginKeyboard()]));
    }

    EndKeyboardAsync(parameters, invocation) {
        if (invocation.get_sender() === this._owner)
            this._endKeyboard();
        invocation.return_value(null);
    }

    ShowOverlayAsync([scene], invocation) {
        const {GLib} = this._shell;
        this._takeOwner(invocation.get_sender());
        const values = {};
        for (const [key, value] of Object.entries(scene))
            values[key] = value instanceof GLib.Variant ? value.recursiveUnpack() : value;
        let shown = false;
        try {
            shown = this._overlay.show(values);
        } catch (e) {
            logError(e, 'Kivrel: the overlay could not be shown');
        }
        invocation.return_value(new GLib.Variant('(b)', [shown]));
    }

    HideOverlayAsync(parameters, invocation) {
        if (invocation.get_sender() === this._owner)
            this._overlay.hide();
        invocation.return_value(null);
    }

    // --- the client that owns the chords and the keyboard ----------------------------

    _takeOwner(sender) {
        const {Gio} = this._shell;
        if (sender === this._owner)
            return;
        this._release();
        this._owner = sender;
        this._ownerWatch = Gio.bus_watch_name_on_connection(this._connection, sender,
            Gio.BusNameWatcherFlags.NONE, null, () => this._release());
    }

    /**
     * Unbinds the owner's chords, gives the keyboard back, takes the overlay off the
     * screen and forgets the owner.
     */
    _release() {
        const {Gio} = this._shell;
        this._unbindChords();
        this._endKeyboard();
        this._overlay?.hide();
        if (this._ownerWatch)
            Gio.bus_unwatch_name(this._ownerWatch);
        this._ownerWatch = 0;
        this._owner = null;
    }

    _emit(name, signature, values) {
        const {GLib} = this._shell;
        if (!this._owner)
            return;
        this._connection.emit_signal(this._owner, OBJECT_PATH, INTERFACE, name,
            new GLib.Variant(signature, values));
    }

    // --- chords ------------------------------------------------------------------------

    /** Our schema's slots, read from memory: bound chords never reach the user's settings. */
    _makeChordSettings() {
        const {Gio} = this._shell;
        const source = Gio.SettingsSchemaSource.new_from_directory(
            this._folder.get_child('schemas').get_path(),
            Gio.SettingsSchemaSource.get_default(), false);
        return new Gio.Settings({
            settings_schema: source.lookup(SCHEMA_ID, false),
            backend: Gio.memory_settings_backend_new(),
        });
    }

    /** Binds the accelerators; answers those that could not be bound. */
    _bindChords(accelerators) {
        const {Meta, Shell, Main} = this._shell;
        this._unbindChords();
        const refused = [];
        for (const accelerator of accelerators) {
            const parsed = parseAccelerator(Meta, accelerator);
            const name = `kivrel-chord-${this._chords.length}`;
            if (!parsed || this._chords.length === CHORD_SLOTS) {
                refused.push(accelerator);
                continue;
            }
            this._chordSettings.set_strv(name, [accelerator]);
            const action = Main.wm.addKeybinding(name, this._chordSettings,
                Meta.KeyBindingFlags.NONE, Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW,
                // The binding comes last; mutter 43 leaves the key event out.
                (...args) => this._chordPressed(accelerator, args[args.length - 1]));
            if (action === Meta.KeyBindingAction.NONE) {
                refused.push(accelerator);
                continue;
            }
            this._chords.push({name, accelerator, parsed});
        }
        this._conflicts = this._findConflicts();
        return refused;
    }

    _unbindChords() {
        for (const chord of this._chords) {
            this._shell.Main.wm.removeKeybinding(chord.name);
            this._chordSettings.reset(chord.name);
        }
        this._chords = [];
        this._conflicts = [];
    }

    /**
     * GNOME's bindings on the same accelerators as ours. Mutter keeps one binding per key
     * combination and which of two wins depends on its hash table, so ours may not be
     * the one it runs: when one of these comes, the filter stops it and reports our chord.
     */
    _findConflicts() {
        const {Gio, Meta} = this._shell;
        const conflicts = [];
        const source = Gio.SettingsSchemaSource.get_default();
        for (const id of GNOME_BINDING_SCHEMAS) {
            const schema = source.lookup(id, true);
            if (!schema)
                continue;
            const settings = new Gio.Settings({settings_schema: schema});
            for (const key of schema.list_keys()) {
                if (schema.get_key(key).get_value_type().dup_string() !== 'as')
                    continue;
                for (const text of settings.get_strv(key)) {
                    const theirs = parseAccelerator(Meta, text);
                    const chord = theirs && this._chords.find(c =>
                        c.parsed.key === theirs.key && c.parsed.modifiers === theirs.modifiers);
                    if (chord)
                        conflicts.push({name: key, modifiers: theirs.modifiers, chord});
                }
            }
        }
        return conflicts;
    }

    /** True stops the binding (the shell's own filter ran first and let it through). */
    _filterKeybinding(binding) {
        const conflict = this._conflicts.find(c =>
            c.name === binding.get_name() && c.modifiers === binding.get_modifiers());
        if (!conflict)
            return false;
        this._chordPressed(conflict.chord.accelerator, binding);
        return true;
    }

    /**
     * The binding matched, so the modifiers held are its own: handlers get no key event
     * from mutter 43, and the pointer's modifier state lags behind keys from virtual
     * keyboards. The time is the event's, which mutter keeps while it handles it.
     */
    _chordPressed(accelerator, binding) {
        this._emit('ChordPressed', '(suu)',
            [accelerator, binding.get_mask(), global.get_current_time()]);
    }

    // --- the keyboard ------------------------------------------------------------------

    _beginKeyboard() {
        const {Clutter, Shell, Main} = this._shell;
        if (this._grab)
            return true;
        const actor = new Clutter.Actor({reactive: true, name: 'kivrel-keyboard'});
        Main.uiGroup.add_child(actor);
        // No binding of GNOME's runs while the action mode is NONE.
        const grab = Main.pushModal(actor, {actionMode: Shell.ActionMode.NONE});
        if ((grab.get_seat_state() & Clutter.GrabState.KEYBOARD) === 0) {
            Main.popModal(grab);
            actor.destroy();
            return false;
        }
        for (const [signal, pressed] of [['key-press-event', true], ['key-release-event', false]]) {
            actor.connect(signal, (a, event) => {
                this._emit('Key', '(uuubu)', [event.get_key_code(), event.get_key_symbol(),
                    event.get_state(), pressed, event.get_time()]);
                return Clutter.EVENT_STOP;
            });
        }
        this._keyActor = actor;
        this._grab = grab;
        return true;
    }

    _endKeyboard() {
        if (!this._grab)
            return;
        this._shell.Main.popModal(this._grab);
        this._keyActor.destroy();
        this._grab = null;
        this._keyActor = null;
    }
}

/** A colour 0xRRGGBBAA as CSS. */
export function cssColor(rgba) {
    const byte = shift => (rgba >>> shift) & 0xff;
    return `rgba(${byte(24)}, ${byte(16)}, ${byte(8)}, ${(byte(0) / 255).toFixed(3)})`;
}

/**
 * The selection's overlay as shell actors above every window: the outline (a widget
 * with a border, rounded top corners and a tinted inside) and the panel, an image of
 * the pixels the agent painted. A scene replaces the one before, gliding the outline and
 * fading the panels over its `ease` milliseconds (Clutter's easing, at the display's
 * rate).
 */
export class KivrelOverlay {
    constructor(shell) {
        this._shell = shell;
        this._group = null;
        this._outline = null;
        this._panel = null;
    }

    show(scene) {
        const {Clutter, St, Main} = this._shell;
        // A scene eases only from one on the screen.
        const duration = this._group ? scene.ease ?? 0 : 0;
        if (!this._group) {
            this._group = new Clutter.Actor({name: 'kivrel-overlay', reactive: false});
            Main.uiGroup.add_child(this._group);
            this._outline = new St.Widget({name: 'kivrel-outline', reactive: false});
            this._group.add_child(this._outline);
        }
        // Above everything the shell shows, the keyboard's actor of a selection included.
        Main.uiGroup.set_child_above_sibling(this._group, null);
        const mode = Clutter.AnimationMode.LINEAR;
        const radius = scene['corner-radius'] ?? 0;
        this._outline.style = `border: ${scene['line-width'] ?? 1}px solid ${cssColor(scene.stroke)};` +
            `border-radius: ${radius}px ${radius}px 0 0;` +
            `background-color: ${cssColor(scene.fill)};`;
        const box = {x: scene.x, y: scene.y, width: scene.width, height: scene.height};
        if (duration > 0) {
            this._outline.remove_all_transitions();
            this._outline.ease({...box, duration, mode});
        } else {
            this._outline.set(box);
        }
        this._showPanel(scene, duration, mode);
        return true;
    }

    _showPanel(scene, duration, mode) {
        const old = this._panel;
        this._panel = scene['panel-file'] ? this._panelActor(scene) : null;
        const place = {x: scene['panel-x'], y: scene['panel-y']};
        if (this._panel && old && duration > 0) {
            // The new panel comes from where the old one was; the old one goes with it.
            this._panel.set({x: old.x, y: old.y, opacity: 0});
            this._panel.ease({...place, opacity: 255, duration, mode});
        } else if (this._panel) {
            this._panel.set(place);
        }
        if (this._panel)
            this._group.add_child(this._panel);
        if (!old)
            return;
        old.remove_all_transitions();
        if (duration > 0 && this._panel)
            old.ease({...place, opacity: 0, duration, mode, onComplete: () => old.destroy()});
        else
            old.destroy();
    }

    /** The panel's pixels, read from the agent's file. */
    _panelActor(scene) {
        const {Gio, Clutter, St, Cogl} = this._shell;
        const [bytes] = Gio.File.new_for_path(scene['panel-file']).load_bytes(null);
        const width = scene['pixel-width'], height = scene['pixel-height'];
        const stride = scene.stride;
        if (!width || !height || bytes.get_size() < stride * height)
            throw new Error(`the panel's file holds ${bytes.get_size()} bytes, not ${stride * height}`);
        // QImage's premultiplied ARGB, 32-bit words in the machine's byte order.
        const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
        const format = littleEndian ? Cogl.PixelFormat.BGRA_8888_PRE : Cogl.PixelFormat.ARGB_8888_PRE;
        const content = St.ImageContent.new_with_preferred_size(width, height);
        // Newer shells take the Cogl context first.
        if (!this._setBytes(content, [bytes, format, width, height, stride])) {
            const context = global.stage.context.get_backend().get_cogl_context();
            content.set_bytes(context, bytes, format, width, height, stride);
        }
        return new Clutter.Actor({
            name: 'kivrel-panel', reactive: false, content,
            width: scene['panel-width'], height: scene['panel-height'],
        });
    }

    _setBytes(content, args) {
        try {
            content.set_bytes(...args);
            return true;
        } catch (e) {
            return false;
        }
    }

    /** Takes every actor of the overlay off the screen. */
    hide() {
        this._group?.destroy();
        this._group = null;
        this._outline = null;
        this._panel = null;
    }
}
