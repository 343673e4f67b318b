// The entry point for GNOME Shell 45 and later, which load extensions as ES modules
// (installed as extension.js there): it hands the shell's libraries to the service,
// which holds all of the logic.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import Clutter from 'gi://Clutter';
import St from 'gi://St';
import Cogl from 'gi://Cogl';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {KivrelService} from './service.js';

export default class KivrelExtension extends Extension {
    enable() {
        this._service = new KivrelService({Gio, GLib, Meta, Shell, Clutter, St, Cogl, Main},
            this.dir);
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}
