// Kivrel's KWin script run by QJSEngine against stub workspaces of KWin 5's scripting API
// (clientList, activeClient, numbered desktops and screens) and of KWin 6's (windowList,
// activeWindow, desktop and output objects), so that both branches of its feature
// detection run; only KWin 5.27 runs in the tests on a real KWin. The stubs record what
// the script calls (callDBus, registerShortcut) and the test answers its calls as the
// agent would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kivrel {
namespace {

/// What both stubs share: the record of calls, signals with their handlers, windows.
constexpr char kHarness[] = R"JS(
var harness = {
    calls: [],
    waiting: [],
    shortcuts: {},
    // Held by another shortcut: kglobalaccel gives a registration of these no key.
    taken: ['Ctrl+Alt+Esc'],
    take() { const c = this.calls; this.calls = []; return c; },
    // The latest call of that method still waiting, answered with the value (its callback
    // called).
    answer(method, value) {
        for (let i = this.waiting.length - 1; i >= 0; --i) {
            if (this.waiting[i].method === method) {
                const callback = this.waiting.splice(i, 1)[0].callback;
                callback(value);
                return true;
            }
        }
        return false;
    },
    // kglobalaccel's allShortcutInfos of KWin's component.
    shortcutInfos() {
        return Object.keys(this.shortcuts).map(name => [
            name, name, 'kwin', 'KWin', 'default', 'Default Context',
            this.taken.includes(this.shortcuts[name].sequence) ? [] : [218103828], []]);
    },
};
function signal() {
    const handlers = [];
    return {
        handlers,
        connect(f) { handlers.push(f); },
        disconnect(f) { const i = handlers.indexOf(f); if (i >= 0) handlers.splice(i, 1); },
        emit(...a) { for (const f of handlers.slice()) f(...a); },
    };
}
function callDBus(service, path, iface, method, ...rest) {
    const callback = typeof rest[rest.length - 1] === 'function' ? rest.pop() : null;
    harness.calls.push({service, path, iface, method, args: rest});
    if (callback) harness.waiting.push({method, callback});
}
// As KWin's: it binds whatever the key, and says so.
function registerShortcut(name, text, sequence, callback) {
    harness.shortcuts[name] = {sequence, callback};
    return true;
}
function id(text) { return {toString: () => text}; }
function rect(x, y, width, height) { return {x, y, width, height}; }
var KWin = {ScreenArea: 7};
)JS";

/// KWin 5: numbered desktops (1-based, -1 on all) and screens (indices).
constexpr char kWorkspace5[] = R"JS(
var screens = [rect(0, 0, 1440, 900), rect(1440, 0, 1280, 1024)];
function client(fields) {
    return Object.assign({specialWindow: false, minimized: false, keepAbove: false,
                          desktopFileName: '', resourceClass: 'app', pid: 100,
                          desktop: 1, screen: 0}, fields);
}
var clients = [
    client({internalId: id('{a}'), caption: 'back', frameGeometry: rect(10, 20, 300, 200),
            stackingOrder: 1, pid: 101, resourceClass: 'xterm'}),
    client({internalId: id('{b}'), caption: 'front', frameGeometry: rect(1500, 30, 400, 300),
            stackingOrder: 3, desktop: -1, screen: 1, desktopFileName: 'org.kde.kate',
            resourceClass: 'kate', keepAbove: true}),
    client({internalId: id('{c}'), caption: 'elsewhere', frameGeometry: rect(50, 60, 70, 80),
            stackingOrder: 2, desktop: 2, minimized: true, pid: 0}),
    client({internalId: id('{d}'), caption: 'panel', frameGeometry: rect(0, 860, 1440, 40),
            stackingOrder: 4, specialWindow: true}),
];
var workspace = {
    clientList: () => clients,
    currentDesktop: 1,
    numScreens: 2,
    activeScreen: 1,
    clientArea: (area, screen, desktop) => (area === KWin.ScreenArea && desktop === 1
                                            ? screens[screen] : null),
    clientAdded: signal(), clientRemoved: signal(), clientActivated: signal(),
    numberScreensChanged: signal(), screenResized: signal(),
};
// As KWin's: a window it has not shown yet cannot become the active one.
var active = clients[0];
Object.defineProperty(workspace, 'activeClient', {
    get: () => active,
    set: c => { if (c.shown !== false) active = c; },
});
function connectedSignals() {
    return [workspace.clientAdded, workspace.clientRemoved, workspace.clientActivated,
            workspace.numberScreensChanged, workspace.screenResized];
}
function add(fields) {
    const c = client(fields);
    clients.push(c);
    workspace.clientAdded.emit(c);
    return c;
}
function activeCaption() { return workspace.activeClient ? workspace.activeClient.caption : ''; }
)JS";

/// KWin 6: desktop objects, output objects with their scale, the stacking order.
constexpr char kWorkspace6[] = R"JS(
var desktop1 = {x11DesktopNumber: 1}, desktop2 = {x11DesktopNumber: 2};
var outputs = [{geometry: rect(0, 0, 1440, 900), devicePixelRatio: 1},
               {geometry: rect(1440, 0, 1280, 1024), devicePixelRatio: 1.5}];
function client(fields) {
    return Object.assign({specialWindow: false, minimized: false, keepAbove: false,
                          desktopFileName: '', resourceClass: 'app', pid: 100,
                          onAllDesktops: false, desktops: [desktop1], output: outputs[0]},
                         fields);
}
var windows = [
    client({internalId: id('{a}'), caption: 'back', frameGeometry: rect(10, 20, 300, 200),
            stackingOrder: 1, pid: 101, resourceClass: 'xterm'}),
    client({internalId: id('{b}'), caption: 'front', frameGeometry: rect(1500, 30, 400, 300),
            stackingOrder: 3, onAllDesktops: true, desktops: [], output: outputs[1],
            desktopFileName: 'org.kde.kate', resourceClass: 'kate', keepAbove: true}),
    client({internalId: id('{c}'), caption: 'elsewhere', frameGeometry: rect(50, 60, 70, 80),
            stackingOrder: 2, desktops: [desktop2], minimized: true, pid: 0}),
    client({internalId: id('{d}'), caption: 'panel', frameGeometry: rect(0, 860, 1440, 40),
            stackingOrder: 4, specialWindow: true}),
];
var workspace = {
    windowList: () => windows,
    currentDesktop: desktop1,
    screens: outputs,
    activeScreen: outputs[1],
    windowAdded: signal(), windowRemoved: signal(), windowActivated: signal(),
    screensChanged: signal(),
};
var active = windows[0];
Object.defineProperty(workspace, 'activeWindow', {
    get: () => active,
    set: c => { if (c.shown !== false) active = c; },
});
function connectedSignals() {
    return [workspace.windowAdded, workspace.windowRemoved, workspace.windowActivated,
            workspace.screensChanged];
}
function add(fields) {
    const c = client(fields);
    windows.push(c);
    workspace.windowAdded.emit(c);
    return c;
}
function activeCaption() { return workspace.activeWindow ? workspace.activeWindow.caption : ''; }
)JS";

// One parameter of the suite: a scripting API to run Kivrel's script against. Both values share
// the same tests, so whatever differs between the two APIs has to be held here or hidden behind
// the stub workspace.
struct Api {
    // Serves twice: greet() expects it as Hello's second argument, and it ends the test's name, so
    // "5" gives KWin5.
    const char* name;
    // JavaScript source evaluated after kHarness. Each workspace has to define connectedSignals(),
    // add() and activeCaption() under these same names, as the tests call them without asking
    // which API is running.
    const char* workspace;
    /// ListScreens' scale of the second screen: KWin 5's script cannot tell it.
    QJsonValue secondScale;
};

/// QJSEngine wants an application.
QCoreApplication& application() {
    // QCoreApplication keeps referring to argc and argv for its whole life, so all three are
    // static like the application itself. Plain locals would be gone after the first call.
    static int argc = 1;
    static char name[] = "kivrel_kwin_script_tests";
    static char* argv[] = {name, nullptr};
    // Built on the first call and shared from then on: a process may hold one QCoreApplication,
    // while gtest builds a new fixture for each test.
    static QCoreApplication app(argc, argv);
    return app;
}

// Plays KWin and the agent around one script. The script's callDBus is recorded in the harness,
// agentCalls() reads and empties that record, and answer() runs a waiting callback, which may make
// the next calls. All of this happens synchronously inside the engine, so the tests step through
// the conversation without an event loop. Each test has its own engine, hence a fresh record,
// fresh windows and a new Hello.
class KWinScriptEngineTest : public ::testing::TestWithParam<Api> {
protected:
    // The order matters: the workspace sources call rect(), id() and signal() from the harness
    // while they are evaluated, and the script needs both in place because it sends Hello as soon
    // as it is loaded.
    void SetUp() override {
        QFile script(KIVREL_KWIN_SCRIPT);
        // A fatal failure here ends SetUp, and gtest then skips the test's body, so a script that
        // cannot be read does not show up as a row of missing calls.
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        ASSERT_NO_FATAL_FAILURE(run(kHarness));
        ASSERT_NO_FATAL_FAILURE(run(GetParam().workspace));
        // The path is handed over as the code's file name, so that errors and stack traces name
        // the script.
        ASSERT_NO_FATAL_FAILURE(run(QString::fromUtf8(script.readAll()), KIVREL_KWIN_SCRIPT));
    }

    // Evaluates in the engine's global scope, so a variable declared by one call (such as overlay
    // in the tests below) can be used by the next. Returns the value of the last statement.
    QJSValue run(const QString& code, const QString& file = {}) {
        QJSValue result = engine_.evaluate(code, file);
        // An uncaught JavaScript exception does not become a C++ one: evaluate() returns it as an
        // error value, which has to be checked for. The failure is not fatal, so the caller still
        // gets the result.
        EXPECT_FALSE(result.isError()) << result.toString().toStdString() << " at line "
                                       << result.property("lineNumber").toInt();
        return result;
    }

    /// The calls since the last look, as JSON: [{method, args}, ...] (callbacks left out).
    QJsonArray calls() {
        // take() swaps in an empty record, so a call is seen by one look and not by the next. The
        // record crosses into C++ as JSON text, with the object path and interface left out.
        const QString text = run("JSON.stringify(harness.take().map(c => ({service: c.service, "
                                 "method: c.method, args: c.args})))")
                                 .toString();
        return QJsonDocument::fromJson(text.toUtf8()).array();
    }

    /// The calls to the agent since the last look.
    QJsonArray agentCalls() {
        // The look underneath empties the whole record, so calls to other services are dropped
        // here and cannot be read afterwards. A test that needs those as well has to use calls()
        // itself.
        QJsonArray mine;
        for (const QJsonValue& c : calls())
            if (c["service"] == "org.kivrel.KWinScript") mine.push_back(c);
        return mine;
    }

    // Builds an expected call in the shape calls() yields. The order of the object's keys does not
    // matter in the comparison; the order of the arguments does.
    static QJsonObject call(const QString& method, const QJsonArray& args) {
        return {{"service", "org.kivrel.KWinScript"}, {"method", method}, {"args", args}};
    }

    /// Answers the script's latest call of the method (its callback gets the value).
    void answer(const QString& method, const QString& valueLiteral) {
        // The value is pasted in as JavaScript source, so "7" arrives as a number and a string
        // would need its own quotes. The callback has run by the time this returns, and whatever
        // it called is already in the record. With no such call waiting, harness.answer gives
        // false and the test fails.
        EXPECT_TRUE(run("harness.answer('" + method + "', " + valueLiteral + ")").toBool())
            << "no " << method.toStdString() << " waits for an answer";
    }

    /// Hands the script the commands in its poll; the results of its Answers, by
    /// sequence. Its other calls to the agent are kept in `others_`.
    std::map<int, QJsonValue> carryOut(const QString& commandsLiteral) {
        // The literal is a list of [sequence, command, argument text]. A Poll must be waiting, so
        // greet() or an earlier round has to come first.
        answer("Poll", commandsLiteral);
        std::map<int, QJsonValue> results;
        // Emptied each round, so others_ holds the calls of the latest carryOut alone.
        others_ = {};
        for (const QJsonValue& c : agentCalls()) {
            if (c["method"] != "Answer") {
                others_.push_back(c);
                continue;
            }
            // An Answer carries the generation, the command's sequence and the result as JSON
            // text. The generation has to be the 7 that greet() gave.
            const QJsonArray args = c["args"].toArray();
            EXPECT_EQ(args[0].toInt(), 7);
            const QJsonDocument result = QJsonDocument::fromJson(args[2].toString().toUtf8());
            // Keyed by sequence, so a command still waiting for something has no entry: count()
            // gives 0 for it and at() would throw. Lists come back as arrays (ListWindows), other
            // results as objects, such as {"found": true} from Activate.
            results[args[1].toInt()] =
                result.isArray() ? QJsonValue(result.array()) : QJsonValue(result.object());
        }
        return results;
    }

    // The opening every conversation needs: Hello is answered with the generation 7, and the first
    // Poll sends it back with 0, as no command has been carried out yet. Leaves that Poll waiting
    // for carryOut() or answer().
    void greet() {
        EXPECT_EQ(agentCalls(), QJsonArray({call("Hello", {1, GetParam().name})}));
        answer("Hello", "7");
        EXPECT_EQ(agentCalls(), QJsonArray({call("Poll", {7, 0})}));
    }

    // Declared before engine_, since members are initialized in that order and the application
    // must exist when the engine is built.
    QCoreApplication& application_ = application();
    QJSEngine engine_;
    QJsonArray others_;
};

TEST_P(KWinScriptEngineTest, GreetsThenPollsAndListsWindowsAndScreensByItsApi) {
    greet();
    const std::map<int, QJsonValue> results =
        carryOut(R"([[1, 'ListWindows', ''], [2, 'ListScreens', '']])");
    // Front to back by stacking order; the panel (a special window) left out.
    const QJsonArray expectedWindows = QJsonDocument::fromJson(R"([
        {"id": "{b}", "x": 1500, "y": 30, "width": 400, "height": 300, "caption": "front",
         "resourceClass": "kate", "desktopFileName": "org.kde.kate", "pid": 100, "desktop": -1,
         "onCurrentDesktop": true, "screen": 1, "minimized": false, "keepAbove": true,
         "active": false},
        {"id": "{c}", "x": 50, "y": 60, "width": 70, "height": 80, "caption": "elsewhere",
         "resourceClass": "app", "desktopFileName": "", "pid": 0, "desktop": 2,
         "onCurrentDesktop": false, "screen": 0, "minimized": true, "keepAbove": false,
         "active": false},
        {"id": "{a}", "x": 10, "y": 20, "width": 300, "height": 200, "caption": "back",
         "resourceClass": "xterm", "desktopFileName": "", "pid": 101, "desktop": 1,
         "onCurrentDesktop": true, "screen": 0, "minimized": false, "keepAbove": false,
         "active": true}])")
                                           .array();
    // One expectation for both APIs, so KWin 6's objects have to come out as KWin 5's numbers:
    // onAllDesktops becomes desktop -1, desktop2 becomes 2 and outputs[1] becomes screen 1. The
    // minimized window on the other desktop is reported too, with its flags, and leaving it out is
    // up to KWinRecords.
    EXPECT_EQ(results.at(1).toArray(), expectedWindows);
    QJsonArray expectedScreens = QJsonDocument::fromJson(R"([
        {"x": 0, "y": 0, "width": 1440, "height": 900, "scale": 1, "active": false},
        {"x": 1440, "y": 0, "width": 1280, "height": 1024, "scale": 1.5, "active": true}])")
                                     .array();
    // KWin 5's screens carry no scale.
    if (GetParam().secondScale.isNull()) {
        // Both screens lose their scale, also the first, whose 1 is just as unknown to KWin 5's
        // script. toObject() gives a copy, so the changed object has to be written back.
        for (qsizetype i = 0; i < expectedScreens.size(); ++i) {
            QJsonObject s = expectedScreens[i].toObject();
            s["scale"] = QJsonValue::Null;
            expectedScreens[i] = s;
        }
    }
    EXPECT_EQ(results.at(2).toArray(), expectedScreens);
    // Once every command is answered it polls again, acknowledging them.
    EXPECT_EQ(others_, QJsonArray({call("Poll", {7, 2})}));
    // Commands sent again (an answer lost on the way) are not carried out twice.
    EXPECT_EQ(carryOut(R"([[2, 'ListScreens', ''], [3, 'ListScreens', '']])").size(), 1u);
    // Command 2 was acknowledged by the Poll before and gave no second Answer; 3 was new, so one
    // result came back and the acknowledgement moves from 2 to 3.
    EXPECT_EQ(others_, QJsonArray({call("Poll", {7, 3})}));
}

TEST_P(KWinScriptEngineTest, ActivatesPlacesTheAgentsWindowsAndBindsChords) {
    greet();
    // The arguments are JSON texts inside JavaScript strings; the + signs within the raw literal
    // are JavaScript's and join the two halves of a long text when it is evaluated.
    const std::map<int, QJsonValue> results = carryOut(
        R"([[1, 'Activate', '{"id": "{b}"}'], [2, 'Activate', '{"id": "{zz}"}'],
            [3, 'SetChords', '{"shortcuts": ["Ctrl+Alt+Right", "Ctrl+Alt+Esc"]}'],
            [4, 'Place', '{"pid": 555, "caption": "Kivrel overlay", "x": 1440, "y": 0, ' +
                         '"width": 1280, "height": 1024}'],
            [5, 'Place', '{"pid": 555, "caption": "Kivrel tutorial", "x": 100, "y": 100, ' +
                         '"width": 500, "height": 400, "kind": "window"}']])");
    // The stubs have a window {b} but no {zz}. An unknown id is still answered, with found false,
    // so the agent is not left waiting.
    EXPECT_EQ(results.at(1).toObject(), QJsonObject({{"found", true}}));
    EXPECT_EQ(results.at(2).toObject(), QJsonObject({{"found", false}}));
    // Neither window exists when Place arrives, hence 0 placed. The script has to remember both
    // requests and apply them when the windows are added further down.
    EXPECT_EQ(results.at(4).toObject(), QJsonObject({{"placed", 0}}));
    EXPECT_EQ(run("activeCaption()").toString(), "front");
    // Object.keys follows the order of insertion, so this also checks that the chords are
    // registered in the order given.
    EXPECT_EQ(run("Object.keys(harness.shortcuts).join()").toString(),
              "Kivrel: Ctrl+Alt+Right,Kivrel: Ctrl+Alt+Esc");
    // SetChords answers once kglobalaccel told which shortcuts got their keys: another
    // shortcut holds Ctrl+Alt+Esc.
    EXPECT_EQ(results.count(3), 0u);
    // registerShortcut returned true for both chords, so its result cannot tell a refusal. The
    // infos can: a sequence listed in harness.taken comes with an empty list of keys.
    answer("allShortcutInfos", "harness.shortcutInfos()");
    EXPECT_EQ(agentCalls(),
              QJsonArray({call("Answer", {7, 3, R"({"refused":["Ctrl+Alt+Esc"]})"})}));

    // The agent's windows appear: the overlay is placed, kept above and focused; the
    // tutorial's window only placed; another process's window of that caption untouched.
    run("var overlay = add({internalId: id('{o}'), caption: 'Kivrel overlay', pid: 555, "
        "frameGeometry: rect(0, 0, 10, 10)});"
        "var tutorial = add({internalId: id('{t}'), caption: 'Kivrel tutorial', pid: 555, "
        "frameGeometry: rect(0, 0, 10, 10)});"
        "var other = add({internalId: id('{x}'), caption: 'Kivrel overlay', pid: 556, "
        "frameGeometry: rect(0, 0, 10, 10)});");
    // A comparison of texts, so the geometry's members must stand in this order. The add() call
    // set none of the skip flags and client() defaults keepAbove to false, so the four true values
    // come from the script.
    EXPECT_EQ(run("JSON.stringify([overlay.frameGeometry, overlay.keepAbove, overlay.skipTaskbar,"
                  " overlay.skipSwitcher, overlay.skipPager])")
                  .toString(),
              R"([{"x":1440,"y":0,"width":1280,"height":1024},true,true,true,true])");
    // Its Place had "kind": "window", which is what spares it the overlay's treatment.
    EXPECT_EQ(run("JSON.stringify([tutorial.frameGeometry, tutorial.keepAbove])").toString(),
              R"([{"x":100,"y":100,"width":500,"height":400},false])");
    // Process 556 instead of 555: the caption alone must not be enough for a match.
    EXPECT_EQ(run("JSON.stringify([other.frameGeometry, other.keepAbove])").toString(),
              R"([{"x":0,"y":0,"width":10,"height":10},false])");
    // The two windows added after the overlay did not take the focus from it.
    EXPECT_EQ(run("activeCaption()").toString(), "Kivrel overlay");
    // Each window added is told.
    QJsonArray changed;
    for (const QJsonValue& c : agentCalls())
        if (c["method"] == "WindowsChanged") changed.push_back(c);
    EXPECT_EQ(changed.size(), 3);

    // A chord pressed reaches the agent with the generation.
    run("harness.shortcuts['Kivrel: Ctrl+Alt+Right'].callback()");
    // The agent gets the bare sequence, without the "Kivrel: " that prefixes the shortcut's name.
    EXPECT_EQ(agentCalls(), QJsonArray({call("ChordPressed", {7, "Ctrl+Alt+Right"})}));
}

TEST_P(KWinScriptEngineTest, TheOverlayTakesTheFocusOnceKWinHasShownIt) {
    greet();
    carryOut(R"([[1, 'Place', '{"pid": 555, "caption": "Kivrel overlay", "x": 0, "y": 0, ' +
                              '"width": 1440, "height": 900}']])");
    // With shown false the stub's setter ignores an attempt to make this window the active one, as
    // KWin does before a window is shown.
    run("var overlay = add({internalId: id('{o}'), caption: 'Kivrel overlay', pid: 555, "
        "frameGeometry: rect(0, 0, 10, 10), shown: false, windowShown: signal()})");
    // Placed at once; the focus has to wait until KWin shows it.
    EXPECT_EQ(run("overlay.frameGeometry.width").toInt(), 1440);
    EXPECT_EQ(run("activeCaption()").toString(), "back");
    EXPECT_EQ(run("overlay.windowShown.handlers.length").toInt(), 1);
    // shown has to be set before the signal: emit runs the handler at once, and the setter would
    // still refuse the window otherwise.
    run("overlay.shown = true; overlay.windowShown.emit(overlay)");
    EXPECT_EQ(run("activeCaption()").toString(), "Kivrel overlay");
    // The handler takes itself off after its first run, so a later showing would not grab the
    // focus again.
    EXPECT_EQ(run("overlay.windowShown.handlers.length").toInt(), 0);
}

TEST_P(KWinScriptEngineTest, StopTakesItsShortcutsBackAndDisconnectsEverything) {
    greet();
    carryOut(R"([[1, 'SetChords', '{"shortcuts": ["Ctrl+Alt+Left", "Ctrl+Alt+Right"]}']])");
    answer("allShortcutInfos", "harness.shortcutInfos()");
    // Neither chord is in harness.taken, so nothing is refused. The next Poll is not among these
    // calls: it already went out during carryOut, without waiting for kglobalaccel, and it is the
    // one answered with Stop below.
    EXPECT_EQ(agentCalls(), QJsonArray({call("Answer", {7, 1, R"({"refused":[]})"})}));
    answer("Poll", R"([[2, 'Stop', '']])");
    QJsonArray unregistered;
    QJsonArray answers;
    // One pass over calls() sorts both kinds, because agentCalls() would drop the unregister
    // calls, which go to another service, and a second look would find the record empty.
    for (const QJsonValue& c : calls()) {
        if (c["method"] == "unregister") unregistered.push_back(c["args"]);
        // Polls are collected along with Answers so that one sent after Stop would make the
        // comparison below fail.
        if (c["method"] == "Answer" || c["method"] == "Poll") answers.push_back(c["method"]);
    }
    EXPECT_EQ(unregistered, QJsonArray({QJsonArray{"kwin", "Kivrel: Ctrl+Alt+Left"},
                                        QJsonArray{"kwin", "Kivrel: Ctrl+Alt+Right"}}));
    // Stop is answered, and no poll follows.
    EXPECT_EQ(answers, QJsonArray({"Answer"}));
    EXPECT_EQ(run("connectedSignals().every(s => s.handlers.length === 0)").toBool(), true);
    // A shortcut's callback that still fires reports nothing.
    run("harness.shortcuts['Kivrel: Ctrl+Alt+Left'].callback()");
    // The stub only records unregister and keeps the shortcut's callback, which is how the test
    // can still fire it after Stop.
    EXPECT_EQ(agentCalls(), QJsonArray{});
}

TEST_P(KWinScriptEngineTest, AnAgentOfAnotherVersionStopsItAtHello) {
    // An agent of another version answers Hello with 0.
    EXPECT_EQ(agentCalls(), QJsonArray({call("Hello", {1, GetParam().name})}));
    answer("Hello", "0");
    // No Poll follows: 0 is not a generation to go on with, and the conversation ends there.
    EXPECT_EQ(agentCalls(), QJsonArray{});
    EXPECT_EQ(run("connectedSignals().every(s => s.handlers.length === 0)").toBool(), true);
}

TEST_P(KWinScriptEngineTest, AStalePollAnsweredWithStopEndsTheChain) {
    greet();
    // The agent took it for an earlier script's: Stop with sequence 0 is carried out
    // although nothing acknowledges it, and not answered.
    answer("Poll", "[[0, 'Stop', '']]");
    EXPECT_EQ(agentCalls(), QJsonArray{});
    EXPECT_EQ(run("connectedSignals().every(s => s.handlers.length === 0)").toBool(), true);
    // Emits the stub's signal for an added window. With a handler still connected this would send
    // WindowsChanged.
    run("add({internalId: id('{n}'), caption: 'new', frameGeometry: rect(0, 0, 10, 10)})");
    EXPECT_EQ(agentCalls(), QJsonArray{});
}

// Runs each test above once per API. Null as the second scale marks the API whose screens are
// expected without one; 1.5 matches devicePixelRatio of outputs[1] in the KWin 6 stub.
INSTANTIATE_TEST_SUITE_P(Apis, KWinScriptEngineTest,
                         ::testing::Values(Api{"5", kWorkspace5, QJsonValue::Null},
                                           Api{"6", kWorkspace6, 1.5}),
                         [](const ::testing::TestParamInfo<Api>& api) {
                             // gtest allows letters, digits and underscores in this suffix, so a
                             // name with a dot in it would not do here.
                             return std::string("KWin") + api.param.name;
                         });

}  // namespace
}  // namespace kivrel
