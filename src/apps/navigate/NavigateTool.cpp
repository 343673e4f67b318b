/*
 * Turns the command line into a list of moves, loads a simulated desktop from a JSON file, takes
 * the window list the agent would take and walks the moves over it, printing the window each one
 * lands on. The arguments are parsed completely before the desktop is loaded, so a bad argument is
 * reported first. One window list and one SelectionMoves serve the whole run; a move that finds a
 * window hands it to the next move as its start. The explaining methods only print, from the
 * search trace and the window list.
 */
#include "apps/navigate/NavigateTool.h"

#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "apps/navigate/DesktopDocument.h"
#include "base/ValueFormatter.h"
#include "model/SelectionMoves.h"
#include "model/TBXWindowArray.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimDesktop.h"

namespace kivrel {

namespace {

// The window list options the agent takes its snapshots with: on-screen windows, all
// of them below the null window, without the desktop's own.
constexpr std::uint32_t kAgentWindowListOptions = 21;

struct MoveName {
    std::string_view name;
    // Passed to SelectionMoves::targetFor(), and used by run() as an index into kMoves to get the
    // name back, so a row's command must equal its position in the table.
    std::size_t command;
};
// clang-format off
constexpr auto kMoves = std::to_array<MoveName>({
    {"up", 0}, {"right", 1}, {"down", 2}, {"left", 3}, {"under", 4},
});
// clang-format on

std::optional<std::size_t> commandForMove(const std::string& move) {
    for (const MoveName& m : kMoves)
        if (m.name == move) return m.command;
    return std::nullopt;
}

std::string number(float value) {
    if (value == std::numeric_limits<float>::infinity()) return "inf";
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "?";
}

}  // namespace

const char NavigateTool::kUsageText[] =
    "usage: kivrel-navigate DESKTOP.json [--from ID] [--explain | --snapshot] MOVE...\n"
    "\n"
    "Prints the window selected after each MOVE (up, right, down, left, under), as the\n"
    "agent selects them during one activation; 0 when a move finds nothing.\n"
    "  --from ID    start at window ID instead of the frontmost ordinary window\n"
    "  --explain    after each move, each candidate's inStack, distance and wrapDistance\n"
    "  --snapshot   print the windows the agent keeps instead of moving\n";

int NavigateTool::fail(const std::string& message) {
    err_ << "kivrel-navigate: " << message << "\n";
    return kBadInput;
}

int NavigateTool::run(const std::vector<std::string>& args) {
    std::string path;
    std::optional<std::uint32_t> from;
    bool explain = false, snapshot = false;
    std::vector<std::size_t> moves;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out_ << kUsageText;
            return kOk;
        } else if (a == "--explain") {
            explain = true;
        } else if (a == "--snapshot") {
            snapshot = true;
        } else if (a == "--from") {
            // Checked before ++i, which would otherwise step past the last argument.
            if (i + 1 == args.size()) return fail("--from needs a window number");
            const std::string& text = args[++i];
            std::uint32_t id = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
            // from_chars stops at the first character that is not a digit, so the end is compared
            // too: "12x" yields 12 but is refused. A number above 32 bits sets ec, and 0 is
            // refused because it means "no window" throughout this tool.
            if (ec != std::errc() || end != text.data() + text.size() || id == 0)
                return fail("--from needs a window number, not \"" + text + "\"");
            from = id;
        } else if (path.empty() && !a.empty() && a[0] != '-') {
            // The first word without a leading dash is the file, even if it is a move's name: in
            // "up desk.json" the path is "up" and "desk.json" is then an unknown move.
            path = a;
        } else if (auto command = commandForMove(a)) {
            moves.push_back(*command);
        } else {
            return fail("unknown move \"" + a + "\" (expected up, right, down, left or under)");
        }
    }
    if (path.empty()) return fail("a desktop file is missing (see --help)");

    SimDesktop desktop;
    MemoryPreferences settings;
    Status loaded = Status::success();
    // Besides the failures the loader returns as a status, a JSON exception can come out of it; it
    // is turned into a status so that both end in the same message and exit code.
    try {
        loaded = DesktopDocument::loadFile(path, desktop, settings);
    } catch (const nlohmann::json::exception& e) {
        loaded = Status::failure(std::string("the desktop holds a value of the wrong type (") +
                                 e.what() + ")");
    }
    if (!loaded) return fail(loaded.message());

    TBXWindowArray windows({desktop, desktop, settings});
    // Has to precede getWindows(), so that the list is taken with the agent's options.
    windows.setAllowedWindowTypes(kAgentWindowListOptions);
    windows.getWindows();

    if (snapshot) {
        for (const WindowRecord& r : windows.records())
            out_ << ValueFormatter::format(r.toValue()) << "\n";
        return kOk;
    }

    std::uint32_t current = windows.startWindowID();
    // 0 means there is no start window; the top window of the list is used then.
    if (current == 0) current = windows.topWindowID();
    if (from) {
        if (windows.indexForWindowWithID(*from) < 0)
            return fail("window " + std::to_string(*from) + " is not among the selectable windows");
        current = *from;
    }
    // Still 0 only if the list offered neither window and no --from was given; a --from that is
    // not in the list has failed above.
    if (current == 0) return fail("the desktop has no selectable window");

    SelectionMoves selection;
    for (std::size_t command : moves) {
        // New for each move, so that candidates of an earlier move are not printed again.
        SearchTrace trace;
        std::uint32_t target =
            selection.targetFor(command, current, windows, explain ? &trace : nullptr);
        out_ << target << "\n";
        if (explain) {
            out_ << "  " << kMoves[command].name << " from " << current;
            // 4 is "under" in kMoves, which is explained by the pile the window lies in, not by
            // the search trace.
            if (command == 4) {
                explainUnder(current, target, windows);
            } else {
                out_ << (windows.checkBackEdge() ? ", reverse search" : ", forward search") << "\n";
                explainSearch(trace, windows);
            }
        }
        // A move that finds nothing prints 0 but keeps the current window, so the next move starts
        // where this one did.
        if (target != 0) current = target;
    }
    return kOk;
}

void NavigateTool::explainSearch(const SearchTrace& trace, const TBXWindowArray& windows) {
    for (const SearchCandidate& c : trace.candidates) {
        out_ << "    " << c.windowID << " \"" << windows.NameForWindowWithID(c.windowID)
             << "\": inStack " << (c.test.inStack ? "yes" : "no") << ", distance "
             << number(c.test.distance) << ", wrapDistance " << number(c.test.wrapDistance);
        if (c.skipped) out_ << " (in the pile, in front, at distance 0: not a candidate)";
        out_ << "\n";
    }
    // The winners are tested in order of precedence and 0 means none: with 12 in the pile at
    // distance 300 and 15 outside it at distance 20, the line names 12.
    if (trace.inStackWinner != 0)
        out_ << "    winner " << trace.inStackWinner
             << ": the nearest window of the pile (distance " << number(trace.inStackDistance)
             << ")\n";
    else if (trace.outsideWinner != 0)
        out_ << "    winner " << trace.outsideWinner
             << ": no window of the pile on that side; the nearest other window (distance "
             << number(trace.outsideDistance) << ")\n";
    else if (trace.wrapWinner != 0)
        out_ << "    winner " << trace.wrapWinner
             << ": nothing on that side; wrapped around to the farthest window (wrapDistance "
             << number(trace.wrapDistance) << ")\n";
    else
        out_ << "    no window on that side and no wrap-around: the selection stays\n";
}

void NavigateTool::explainUnder(std::uint32_t from, std::uint32_t target,
                                const TBXWindowArray& windows) {
    Stack stack = windows.stackOfWindow(from);
    out_ << ", the pile holds";
    // The walk follows the window list, so the pile is printed in the list's front-to-back order.
    for (std::uint32_t i = 0; i < windows.count(); ++i)
        if (TBXWindowArray::stackContainsWindowWithID(stack, windows.windowIDAtIndex(i)))
            out_ << " " << windows.windowIDAtIndex(i);
    out_ << " (front to back)\n";
    // 0 means nothing of the pile lies below the start: in a pile 11 12 13, going under 12 gives
    // 13, while going under 13 wraps to 11.
    bool wrapped = windows.windowIDBelowWindowID(from, stack) == 0;
    out_ << "    winner " << target
         << (wrapped ? ": nothing below; back to the top of the pile\n"
                     : ": the next window below\n");
}

}  // namespace kivrel
