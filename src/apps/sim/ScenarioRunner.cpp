/*
 * Plays a JSON scenario on a simulated session and prints what changes. run() reads the file,
 * runScenario() turns JSON exceptions into failures, and runChecked() does the work: it loads the
 * desktop, adds the applications and the prepared answers, starts the agent and then applies the
 * timeline's events in order. Events act on the session, whose trace collects the lines printed
 * after each of them. The setup has to be complete before the agent starts, because the agent
 * works on that desktop from then on. The first failure ends the run, and what was printed until
 * then stays.
 */
#include "apps/sim/ScenarioRunner.h"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "apps/navigate/DesktopDocument.h"
#include "base/Constants.h"
#include "base/ModifierMask.h"
#include "base/VirtualKeyCode.h"
#include "sim/SimulatedSession.h"

namespace kivrel {

namespace {

using Json = nlohmann::json;

// A row of the name tables. Several names may share a value, as "ctrl" and "control" do, so a
// value does not lead back to one name.
struct Named {
    std::string_view name;
    std::uint32_t value;
};

// clang-format off
constexpr auto kModifiers = std::to_array<Named>({
    {"capslock", kEventFlagAlphaShift}, {"shift", kEventFlagShift},
    {"control", kEventFlagControl},     {"ctrl", kEventFlagControl},
    {"option", kEventFlagAlternate},    {"alt", kEventFlagAlternate},
    {"command", kEventFlagCommand},     {"super", kEventFlagCommand},
});
// clang-format on

// clang-format off
constexpr auto kKeys = std::to_array<Named>({
    {"up", vk::UpArrow},     {"down", vk::DownArrow}, {"left", vk::LeftArrow},
    {"right", vk::RightArrow}, {"slash", vk::Slash},  {"/", vk::Slash},
    {"comma", vk::Comma},    {",", vk::Comma},       {"escape", vk::Escape},
    {"return", vk::Return},  {"space", vk::Space},   {"tab", vk::Tab},
    {"a", vk::A}, {"b", vk::B}, {"c", vk::C}, {"d", vk::D}, {"e", vk::E}, {"f", vk::F},
    {"g", vk::G}, {"h", vk::H}, {"i", vk::I}, {"j", vk::J}, {"k", vk::K}, {"l", vk::L},
    {"m", vk::M}, {"n", vk::N}, {"o", vk::O}, {"p", vk::P}, {"q", vk::Q}, {"r", vk::R},
    {"s", vk::S}, {"t", vk::T}, {"u", vk::U}, {"v", vk::V}, {"w", vk::W}, {"x", vk::X},
    {"y", vk::Y}, {"z", vk::Z},
});
// clang-format on

template <std::size_t N>
std::optional<std::uint32_t> lookUp(const std::array<Named, N>& table, const std::string& name) {
    // Names match exactly, including case: "up" is found, "Up" is not.
    for (const Named& n : table)
        if (n.name == name) return n.value;
    return std::nullopt;
}

// Puts the place before the problem, so that the message leads to the entry: "timeline[3]: the
// tutorial is not open".
Status fail(const std::string& where, const std::string& what) {
    return Status::failure(where + ": " + what);
}

// Accepts a key code as a number or a name from kKeys. A negative number, a fraction, a number
// above 65535 and an unknown name all end in the same message, and code is written only on
// success.
Status keyCodeOf(const Json& j, const std::string& where, std::uint16_t& code) {
    // The range is tested on the 64-bit value, because the cast to 16 bits would turn 65536 into
    // key code 0.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 0xFFFF) {
        code = static_cast<std::uint16_t>(j.get<std::uint64_t>());
        return Status::success();
    }
    if (j.is_string())
        if (auto c = lookUp(kKeys, j.get<std::string>())) {
            code = static_cast<std::uint16_t>(*c);
            return Status::success();
        }
    return fail(where, "expected a key name (up, right, slash, return, a ...) or a key code");
}

Status rectOf(const Json& j, const std::string& where, Rect& r) {
    if (!j.is_array() || j.size() != 4) return fail(where, "expected [x, y, width, height]");
    // All four elements are checked before the first is read, so r keeps its old value when the
    // answer is a failure.
    for (const Json& v : j)
        if (!v.is_number()) return fail(where, "expected [x, y, width, height]");
    r = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return Status::success();
}

// Keeps JSON's distinction between whole numbers and others: 1 becomes an integer, 1.0 a real.
// Arrays and null have no counterpart here, and one of them anywhere inside an object makes the
// whole object fail. The recursion goes as deep as the document nests, which
// DesktopDocument::parse() limits.
std::optional<Value> valueOf(const Json& j) {
    if (j.is_boolean()) return Value::boolean(j.get<bool>());
    if (j.is_number_integer()) return Value::integer(j.get<std::int64_t>());
    if (j.is_number_float()) return Value::real(j.get<double>());
    if (j.is_string()) return Value::string(j.get<std::string>());
    if (j.is_object()) {
        Value::Dictionary d;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto v = valueOf(it.value());
            if (!v) return std::nullopt;
            d.insert_or_assign(it.key(), *v);
        }
        return Value::dictionary(std::move(d));
    }
    return std::nullopt;
}

// Reads the keys a scenario has beyond a desktop file, up to the timeline. The windows must be
// loaded already: their owners become applications, and the front one decides which application is
// active by default.
Status setUpApplications(const Json& doc, SimulatedSession& s) {
    // Every window's owner is a running application unless listed otherwise.
    for (const auto& w : s.desktop.windows())
        if (!s.desktop.application(w.info.ownerPID))
            s.desktop.addApplication(w.info.ownerPID, w.info.ownerName.value_or("unknown"));
    if (auto apps = doc.find("applications"); apps != doc.end()) {
        if (!apps->is_array()) return fail("applications", "expected an array");
        for (std::size_t i = 0; i < apps->size(); ++i) {
            // The element is const, and operator[] on a const JSON object requires the key to
            // exist, so the reads below come after a contains() check.
            const Json& a = (*apps)[i];
            std::string where = "applications[" + std::to_string(i) + "]";
            if (!a.is_object() || !a.contains("pid") || !a["pid"].is_number_integer())
                return fail(where, "expected an object with a \"pid\"");
            auto pid = a["pid"].get<std::int32_t>();
            // An application that owns a window exists already and is only amended. One without
            // windows is added here, named "unknown" unless "name" follows.
            SimDesktop::Application* app = s.desktop.application(pid);
            if (!app) app = &s.desktop.addApplication(pid, "unknown");
            if (a.contains("name")) {
                if (!a["name"].is_string()) return fail(where + ".name", "expected a string");
                app->name = a["name"].get<std::string>();
            }
            // The pairs hold pointers into the application's record, so the loop writes the flags
            // directly, and the key serves both for the lookup and for the message.
            for (auto [key, flag] :
                 {std::pair{"running", &app->running}, std::pair{"hasIcon", &app->hasIcon},
                  std::pair{"publishesWindows", &app->publishesWindows},
                  std::pair{"refusesRaise", &app->refusesRaise}}) {
                // A flag that is left out keeps the value it already has.
                if (!a.contains(key)) continue;
                if (!a[key].is_boolean()) return fail(where + "." + key, "expected true or false");
                *flag = a[key].get<bool>();
            }
        }
    }
    // The owner of the front window unless "active" says otherwise. front() may not be called on
    // an empty list, so a desktop without windows starts with 0.
    std::int32_t active =
        s.desktop.windows().empty() ? 0 : s.desktop.windows().front().info.ownerPID;
    if (auto a = doc.find("active"); a != doc.end()) {
        if (!a->is_number_integer()) return fail("active", "expected a pid");
        active = a->get<std::int32_t>();
    }
    s.desktop.setActiveApplication(active);
    if (auto a = doc.find("accessibility"); a != doc.end()) {
        if (!a->is_boolean()) return fail("accessibility", "expected true or false");
        s.accessibility.setEnabled(a->get<bool>());
    }
    if (auto answers = doc.find("alertAnswers"); answers != doc.end()) {
        if (!answers->is_array()) return fail("alertAnswers", "expected an array");
        for (const Json& a : *answers) {
            if (!a.is_object() || !a.contains("button") || !a["button"].is_number_integer())
                return fail("alertAnswers", "expected objects with a \"button\" (1000, 1001)");
            // "suppress" may be left out. If it is there but not a boolean, value() throws, and
            // runScenario() reports it.
            s.alerts.answerNext({a["button"].get<int>(), a.value("suppress", false)});
        }
    }
    if (auto answers = doc.find("savePanelAnswers"); answers != doc.end()) {
        if (!answers->is_array()) return fail("savePanelAnswers", "expected an array");
        for (const Json& a : *answers) {
            // is_object() is tested first because value() throws on anything else; a wrong entry
            // thus gets the message below.
            const bool cancel = a.is_object() && a.value("cancel", false) == true;
            const bool path = a.is_object() && a.contains("path") && a["path"].is_string();
            if (!(cancel || path) || (a.contains("directory") && !a["directory"].is_string()))
                return fail("savePanelAnswers",
                            "expected objects with a \"path\" or \"cancel\": true, and "
                            "maybe a \"directory\"");
            SavePanelResponse r;
            // Skipped for an entry that only has "cancel", so that its response is given no path.
            if (path) r.path = a["path"].get<std::string>();
            r.directory = a.value("directory", std::string("/home/user"));
            s.savePanels.answerNext(r);
        }
    }
    return Status::success();
}

// Applies one event. The first key the chain recognizes decides what the event is: an object with
// both "key" and "advance" only presses the key. Keys such as "bounds", "value" and "object" are
// read by the event they belong to and are ignored elsewhere.
Status runEvent(const Json& e, const std::string& where, SimulatedSession& s) {
    if (!e.is_object() || e.empty()) return fail(where, "expected an event object");
    std::uint16_t code = 0;
    if (auto m = e.find("modifiers"); m != e.end()) {
        if (!m->is_array()) return fail(where, "expected \"modifiers\": [\"control\", \"option\"]");
        std::uint32_t flags = 0;
        // Flags are combined with OR, so order and repetition do not matter: "control" with "ctrl"
        // gives the same as "control" alone. An unknown name returns before anything is held.
        for (const Json& name : *m) {
            auto flag =
                name.is_string() ? lookUp(kModifiers, name.get<std::string>()) : std::nullopt;
            if (!flag) return fail(where, "unknown modifier " + name.dump());
            flags |= *flag;
        }
        // Gets the complete set of flags, not a difference; an empty array passes 0.
        s.holdModifiers(flags);
    } else if (e.contains("key")) {
        if (Status st = keyCodeOf(e["key"], where, code); !st) return st;
        // No virtual time passes between press and release. A scenario that needs a key held for a
        // while uses "keyDown", "advance" and "keyUp".
        s.press(code);
        s.release(code);
    } else if (e.contains("keyDown")) {
        if (Status st = keyCodeOf(e["keyDown"], where, code); !st) return st;
        s.press(code);
    } else if (e.contains("keyUp")) {
        if (Status st = keyCodeOf(e["keyUp"], where, code); !st) return st;
        s.release(code);
    } else if (e.contains("repeat")) {
        if (Status st = keyCodeOf(e["repeat"], where, code); !st) return st;
        s.repeat(code);
    } else if (e.contains("advance")) {
        // The type is tested first, since get<double>() throws on a value that is not a number.
        // Both limits are allowed values, and a negative number is refused because time only moves
        // forward.
        if (!e["advance"].is_number() || e["advance"].get<double>() < 0 ||
            e["advance"].get<double>() > ScenarioRunner::kMaxAdvance)
            return fail(where, "expected seconds to advance, from 0 to " +
                                   std::to_string(static_cast<long>(ScenarioRunner::kMaxAdvance)));
        s.advance(e["advance"].get<double>());
    } else if (e.contains("move")) {
        Rect bounds;
        if (!e["move"].is_number_unsigned()) return fail(where, "expected a window number to move");
        // When "bounds" is missing, value() supplies a null, which rectOf() refuses, so a move
        // without bounds fails with a message naming them.
        if (Status st = rectOf(e.value("bounds", Json()), where + ".bounds", bounds); !st)
            return st;
        if (!s.desktop.moveWindow(e["move"].get<std::uint32_t>(), bounds))
            return fail(where, "no window " + e["move"].dump());
    } else if (e.contains("close")) {
        // The condition does the closing as well: the window is closed only after the number
        // passed the type test, and an unknown window fails with the same message. "raise" works
        // the same way.
        if (!e["close"].is_number_unsigned() ||
            !s.desktop.closeWindow(e["close"].get<std::uint32_t>()))
            return fail(where, "no window " + e["close"].dump() + " to close");
    } else if (e.contains("raise")) {
        if (!e["raise"].is_number_unsigned() ||
            !s.desktop.bringToFront(e["raise"].get<std::uint32_t>()))
            return fail(where, "no window " + e["raise"].dump() + " to raise");
    } else if (e.contains("setting")) {
        if (!e["setting"].is_string() || !e.contains("value"))
            return fail(where, "expected \"setting\" and \"value\"");
        // Converted before the setting is touched, so an array or null leaves the old value in
        // place.
        auto v = valueOf(e["value"]);
        if (!v) return fail(where + ".value", "expected a boolean, number, string or object");
        s.setSetting(e["setting"].get<std::string>(), *v);
    } else if (e.contains("post")) {
        if (!e["post"].is_string()) return fail(where, "expected a notification name");
        // Stays empty when "object" is missing or not a string; the notification is then posted
        // without one.
        std::optional<std::string> object;
        if (e.contains("object") && e["object"].is_string())
            object = e["object"].get<std::string>();
        // A temporary object on the session's bus is enough to post a single notification.
        SimDistributedNotifications(s.bus, "Kivrel")
            .post({e["post"].get<std::string>(), object, {}});
    } else if (e.contains("accessibility")) {
        if (!e["accessibility"].is_boolean()) return fail(where, "expected true or false");
        s.accessibility.setEnabled(e["accessibility"].get<bool>());
    } else if (e.contains("showPane")) {
        if (!e["showPane"].is_string()) return fail(where, "expected a pane's title");
        // An earlier part of the scenario must have got System Preferences running; otherwise the
        // event is an error rather than a silent no-op.
        if (!s.systemPreferences.isRunning())
            return fail(where, "System Preferences is not running");
        s.systemPreferences.showPane(e["showPane"].get<std::string>());
    } else if (e.contains("activate")) {
        if (!e["activate"].is_number_integer() ||
            !s.desktop.bringApplicationForward(e["activate"].get<std::int32_t>(), false))
            return fail(where, "no application " + e["activate"].dump() + " to activate");
    } else if (e.contains("closeTutorial")) {
        // Likewise an error when there is nothing to close, so a scenario that expects the
        // tutorial notices its absence.
        if (!s.tutorial.isOpen()) return fail(where, "the tutorial is not open");
        s.tutorial.clickClose();
    } else {
        return fail(where, "unknown event " + e.dump());
    }
    return Status::success();
}

}  // namespace

const char ScenarioRunner::kUsageText[] =
    "usage: kivrel-sim SCENARIO.json\n"
    "\n"
    "Runs the agent on a simulated desktop through the scenario's timeline and prints\n"
    "what a user would see, one line per change, stamped with the virtual time.\n";

// Lets the code below use get() and value() without checking each type first: a JSON exception
// from there comes out as a failed status, the one kind of failure run() has to report.
Status ScenarioRunner::runScenario(const std::string& text) {
    try {
        return runChecked(text);
    } catch (const nlohmann::json::exception& e) {
        // A value of the wrong type somewhere the runner did not check it first.
        return Status::failure(std::string("the scenario holds a value of the wrong type (") +
                               e.what() + ")");
    }
}

Status ScenarioRunner::runChecked(const std::string& text) {
    Json doc;
    if (Status parsed = DesktopDocument::parse(text, "the scenario", doc); !parsed) return parsed;
    if (!doc.is_object()) return Status::failure("the scenario: expected a JSON object");

    SimulatedSession s;
    // The desktop part is a desktop file as kivrel-navigate reads it.
    Json desktop = doc;
    // The scenario's own keys are removed from a copy, which leaves the loader a plain desktop
    // file. doc stays whole because the setup and the timeline are still read from it.
    for (const char* key : {"timeline", "applications", "active", "accessibility", "alertAnswers",
                            "savePanelAnswers"})
        desktop.erase(key);
    if (Status loaded = DesktopDocument::load(desktop, s.desktop, s.preferences); !loaded)
        return loaded;
    // Comes after the load, because it builds on the windows, and before startAgent().
    if (Status apps = setUpApplications(doc, s); !apps) return apps;
    auto timeline = doc.find("timeline");
    // An empty array is accepted: the agent starts and the closing line is printed.
    if (timeline == doc.end() || !timeline->is_array())
        return Status::failure("the scenario has no \"timeline\" array");

    // Lines the start itself leaves in the trace are printed together with those of the first
    // event.
    s.startAgent();
    for (std::size_t i = 0; i < timeline->size(); ++i) {
        if (Status st = runEvent((*timeline)[i], "timeline[" + std::to_string(i) + "]", s); !st) {
            // A failing event may have caused changes before it failed; they are printed before
            // the status is returned.
            for (const std::string& line : s.trace.takeNew()) out_ << line << "\n";
            return st;
        }
        for (const std::string& line : s.trace.takeNew()) out_ << line << "\n";
    }
    // Each number brings its own leading space, so windows 11 and 12 give "front to back 11 12;"
    // and an empty desktop gives "front to back;".
    std::string order;
    for (std::uint32_t id : s.desktop.stackingOrder()) order += " " + std::to_string(id);
    // Null when no application has the active pid, as with the default 0 of a desktop without
    // windows, unless one was listed under it; the line then says "none".
    SimDesktop::Application* active = s.desktop.application(s.desktop.activeApplication());
    out_ << "end: windows front to back" << order << "; active application "
         << (active ? active->name : std::string("none")) << "\n";
    return Status::success();
}

// Answers kOk for the help and for a scenario that ran to its end, and kBadInput for everything
// else. Messages go to err_, which keeps out_ to the scenario's own lines.
int ScenarioRunner::run(const std::vector<std::string>& args) {
    // Help counts only as the sole argument; with anything beside it the count check below fails.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out_ << kUsageText;
        return kOk;
    }
    if (args.size() != 1) {
        err_ << "kivrel-sim: expected one scenario file (see --help)\n";
        return kBadInput;
    }
    std::ifstream in(args[0]);
    if (!in) {
        err_ << "kivrel-sim: cannot read " << args[0] << "\n";
        return kBadInput;
    }
    // The file is read whole because the parser takes the complete text as a string.
    std::stringstream text;
    text << in.rdbuf();
    Status status = runScenario(text.str());
    if (status) return kOk;
    err_ << "kivrel-sim: " << status.message() << "\n";
    return kBadInput;
}

}  // namespace kivrel
