// Kivrel's companion inside KWin: it reports what KWin knows and does what the agent
// asks, over the conversation of org.kivrel.KWinScript1.xml. No navigation and no
// settings live here; the agent decides, KWin carries it out.
//
// A KWin script cannot be called over D-Bus, so the agent serves an object and the
// script calls it: Hello, then a chain of long polls, each answer of which brings the
// commands to carry out (each answered with Answer) and starts the next poll.
//
// KWin's script engine offers no imports: the scripting API's versions are told apart
// by feature in the one block `api` below, and nothing else names a version's API.
// Everything start() connects or registers, stop() takes away.

const VERSION = 1;
const SERVICE = 'org.kivrel.KWinScript';
const OBJECT_PATH = '/org/kivrel/KWinScript';
const INTERFACE = 'org.kivrel.KWinScript1';
const GLOBAL_ACCEL = ['org.kde.kglobalaccel', '/kglobalaccel', 'org.kde.KGlobalAccel'];
const KWIN_SHORTCUTS = ['org.kde.kglobalaccel', '/component/kwin', 'org.kde.kglobalaccel.Component'];
// The agent holds a poll at most 10 s; KWin gives up on a call after 25 s and then never
// calls back. A call outstanding longer than this is taken as lost, and made again at
// the next event of KWin's.
const LOST_AFTER_MS = 20000;

// --- The scripting API, by feature: KWin 5 (clientList, activeClient, numbered
// desktops and screens) or KWin 6 (windowList, activeWindow, desktop and output
// objects) ----------------------------------------------------------------------------
const api = (function detect() {
    const six = typeof workspace.windowList === 'function';
    const screens6 = () => (six ? workspace.screens : []);
    return {
        name: six ? '6' : '5',
        windows: () => (six ? workspace.windowList() : workspace.clientList()),
        activate: window => {
            if (six)
                workspace.activeWindow = window;
            else
                workspace.activeClient = window;
        },
        active: () => (six ? workspace.activeWindow : workspace.activeClient),
        // 1-based, -1 on all desktops.
        desktopOf: window => {
            if (!six)
                return window.desktop;
            if (window.onAllDesktops || window.desktops.length === 0)
                return -1;
            return window.desktops[0].x11DesktopNumber;
        },
        currentDesktop: () =>
            six ? workspace.currentDesktop.x11DesktopNumber : workspace.currentDesktop,
        screenOf: window => (six ? screens6().indexOf(window.output) : window.screen),
        screens: () => {
            if (six) {
                return screens6().map(output => ({
                    geometry: output.geometry,
                    scale: output.devicePixelRatio,
                    active: output === workspace.activeScreen,
                }));
            }
            const all = [];
            for (let i = 0; i < workspace.numScreens; ++i) {
                all.push({
                    geometry: workspace.clientArea(KWin.ScreenArea, i, workspace.currentDesktop),
                    scale: null,
                    active: i === workspace.activeScreen,
                });
            }
            return all;
        },
        windowAdded: six ? workspace.windowAdded : workspace.clientAdded,
        windowRemoved: six ? workspace.windowRemoved : workspace.clientRemoved,
        windowActivated: six ? workspace.windowActivated : workspace.clientActivated,
        screensChanged: six ? [workspace.screensChanged]
            : [workspace.numberScreensChanged, workspace.screenResized],
    };
})();

// --- The conversation ------------------------------------------------------------------

let generation = 0;
let acknowledged = 0;
let stopped = false;
// The call outstanding (Hello or Poll) and when it went; a reply to an older one is
// handled but does not continue the chain, so that only one chain runs.
let callToken = 0;
let callSentAt = 0;
// Shortcut (Qt key sequence) -> {token, name}: the token its callback must still carry
// to report, and the name it is registered under.
const chords = new Map();
let chordToken = 0;
// Shortcut -> how often this script registered it.
const registrations = new Map();
// Caption -> the placement rule for a window of the agent's with that caption.
const rules = new Map();

function agent(method, ...args) {
    callDBus(SERVICE, OBJECT_PATH, INTERFACE, method, ...args);
}

function hello() {
    const token = ++callToken;
    callSentAt = Date.now();
    agent('Hello', VERSION, api.name, answered => {
        if (token !== callToken)
            return;
        callSentAt = 0;
        generation = answered;
        // 0: the agent speaks another version of the conversation.
        if (generation === 0)
            stop();
        else
            poll();
    });
}

function poll() {
    if (stopped)
        return;
    const token = ++callToken;
    callSentAt = Date.now();
    agent('Poll', generation, acknowledged, commands => {
        carryOut(commands);
        if (token !== callToken || stopped)
            return;
        callSentAt = 0;
        poll();
    });
}

/** Makes the outstanding call again when it has been lost (KWin never calls back then). */
function revive() {
    if (stopped || callSentAt === 0 || Date.now() - callSentAt < LOST_AFTER_MS)
        return;
    if (generation === 0)
        hello();
    else
        poll();
}

// --- Commands ----------------------------------------------------------------------------

function rectangle(geometry) {
    return {x: geometry.x, y: geometry.y, width: geometry.width, height: geometry.height};
}

function windowId(window) {
    return window.internalId.toString();
}

function listWindows() {
    const current = api.currentDesktop();
    const active = api.active();
    return api.windows()
        .filter(window => !window.specialWindow)
        .sort((a, b) => b.stackingOrder - a.stackingOrder)
        .map(window => {
            const desktop = api.desktopOf(window);
            return Object.assign({id: windowId(window)}, rectangle(window.frameGeometry), {
                caption: window.caption,
                resourceClass: String(window.resourceClass),
                desktopFileName: window.desktopFileName || '',
                pid: window.pid > 0 ? window.pid : 0,
                desktop,
                onCurrentDesktop: desktop === -1 || desktop === current,
                screen: api.screenOf(window),
                minimized: window.minimized,
                keepAbove: window.keepAbove,
                active: window === active,
            });
        });
}

function listScreens() {
    return api.screens().map(screen =>
        Object.assign(rectangle(screen.geometry), {scale: screen.scale, active: screen.active}));
}

function activate({id}) {
    const window = api.windows().find(w => windowId(w) === id);
    if (window)
        api.activate(window);
    return {found: Boolean(window)};
}

// KWin 5 cannot take a shortcut back: a dropped one is unregistered from kglobalaccel,
// and its callback, should it still fire, reports nothing. Its action lives on in KWin
// under its name, and kglobalaccel would hand a new registration of the same name to that
// old action: a shortcut bound again gets a name of its own.
function shortcutName(sequence) {
    const count = (registrations.get(sequence) || 0) + 1;
    registrations.set(sequence, count);
    return count === 1 ? `Kivrel: ${sequence}` : `Kivrel: ${sequence} (${count})`;
}

function unregisterChord(sequence) {
    callDBus(...GLOBAL_ACCEL, 'unregister', 'kwin', chords.get(sequence).name);
    chords.delete(sequence);
}

// registerShortcut binds a shortcut whatever its key: kglobalaccel gives one whose key
// another shortcut holds no key at all. Which did not get theirs is read back from
// kglobalaccel (KWin's component, every shortcut with its keys) before SetChords answers.
function setChords({shortcuts = []}, answer) {
    for (const sequence of [...chords.keys()]) {
        if (!shortcuts.includes(sequence))
            unregisterChord(sequence);
    }
    const refused = [];
    for (const sequence of shortcuts) {
        if (chords.has(sequence))
            continue;
        const token = ++chordToken;
        const name = shortcutName(sequence);
        const bound = registerShortcut(name, name, sequence, () => {
            if (!stopped && chords.has(sequence) && chords.get(sequence).token === token)
                agent('ChordPressed', generation, sequence);
        });
        if (bound)
            chords.set(sequence, {token, name});
        else
            refused.push(sequence);
    }
    // [name, friendly name, component, its friendly name, context, its friendly name,
    //  keys, default keys] for each shortcut.
    callDBus(...KWIN_SHORTCUTS, 'allShortcutInfos', infos => {
        const keyless = new Set();
        for (const info of infos || []) {
            if (!Array.isArray(info[6]) || info[6].every(key => !key))
                keyless.add(info[0]);
        }
        for (const sequence of shortcuts) {
            if (chords.has(sequence) && keyless.has(chords.get(sequence).name))
                refused.push(sequence);
        }
        answer({refused});
    });
    return undefined;
}

function ruleFor(window) {
    const rule = rules.get(window.caption);
    return rule !== undefined && rule.pid === window.pid ? rule : null;
}

function placeWindow(window) {
    const rule = ruleFor(window);
    if (rule === null)
        return false;
    window.frameGeometry = {x: rule.x, y: rule.y, width: rule.width, height: rule.height};
    // An ordinary window of the agent's (its tutorial's) is only placed.
    if (rule.kind === 'window')
        return true;
    window.keepAbove = true;
    window.skipTaskbar = true;
    window.skipSwitcher = true;
    window.skipPager = true;
    api.activate(window);
    return true;
}

function place(args) {
    if (typeof args.pid !== 'number') {
        rules.clear();
        return {placed: 0};
    }
    if (typeof args.x !== 'number') {
        rules.delete(args.caption);
        return {placed: 0};
    }
    rules.set(args.caption, args);
    return {placed: api.windows().filter(w => w.caption === args.caption && placeWindow(w)).length};
}

const COMMANDS = {
    ListWindows: listWindows,
    ListScreens: listScreens,
    Activate: activate,
    SetChords: setChords,
    Place: place,
    Stop: () => {
        stop();
        return {};
    },
};

function carryOut(commands) {
    for (const [sequence, name, text] of commands) {
        // Sent again because an earlier poll's answer was lost, or a stale reply.
        if (sequence <= acknowledged && name !== 'Stop')
            continue;
        let args = {};
        try {
            args = text ? JSON.parse(text) : {};
        } catch (e) {
            args = {};
        }
        // A command answers with its result, or later through `answer` (undefined now).
        const answered = generation;
        const answer = result => {
            if (sequence > 0)
                agent('Answer', answered, sequence, JSON.stringify(result));
        };
        const command = COMMANDS[name];
        const result = command ? command(args, answer) : {error: `unknown command ${name}`};
        if (sequence > acknowledged)
            acknowledged = sequence;
        if (result !== undefined)
            answer(result);
    }
}

// --- Start and stop ------------------------------------------------------------------

function windowsChanged() {
    if (generation !== 0)
        agent('WindowsChanged', generation);
    revive();
}

function windowAdded(window) {
    const rule = ruleFor(window);
    if (placeWindow(window) && rule.kind !== 'window' && api.active() !== window &&
        window.windowShown) {
        // KWin gives the focus only to a window it has shown: this one takes it then.
        const shown = () => {
            window.windowShown.disconnect(shown);
            if (!stopped && ruleFor(window) === rule)
                api.activate(window);
        };
        window.windowShown.connect(shown);
    }
    windowsChanged();
}

function screensChanged() {
    if (generation !== 0)
        agent('ScreensChanged', generation);
    revive();
}

function start() {
    api.windowAdded.connect(windowAdded);
    api.windowRemoved.connect(windowsChanged);
    api.windowActivated.connect(revive);
    for (const signal of api.screensChanged)
        signal.connect(screensChanged);
    hello();
}

function stop() {
    if (stopped)
        return;
    stopped = true;
    for (const sequence of [...chords.keys()])
        unregisterChord(sequence);
    rules.clear();
    api.windowAdded.disconnect(windowAdded);
    api.windowRemoved.disconnect(windowsChanged);
    api.windowActivated.disconnect(revive);
    for (const signal of api.screensChanged)
        signal.disconnect(screensChanged);
}

start();
