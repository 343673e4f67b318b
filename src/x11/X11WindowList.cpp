#include "x11/X11WindowList.h"

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <unordered_map>

#include "platform/WindowListRequest.h"

namespace kivrel {

namespace {

/// The requests for one window, sent together and answered later.
struct Pending {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t netName, wmClass, pid, type, state, desktop, extents, shadow;
    // Asked with the others: the ICCCM title, for a window without an EWMH one (xterm
    // and the other Xt programs), so that no second round is needed for those.
    xcb_get_property_cookie_t wmName;
};

/// Left, right, top and bottom, as _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS hold them.
struct Extents {
    float left = 0, right = 0, top = 0, bottom = 0;
};

/// The client-side shadow of a window that draws its own decorations: the part of the
/// window that shows nothing of it. None when the window names none (or a malformed one).
Extents shadowOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // A window's shadow is a few dozen pixels; anything larger is no shadow of ours to trust.
    for (int i = 0; i < 4; ++i)
        if (v[i] > 1024) return {};
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
            static_cast<float>(v[3])};
}

/// The process of the client that made the window, as the server knows it for local
/// clients; 0 when it does not.
std::int32_t clientPid(xcb_connection_t* c, xcb_res_query_client_ids_cookie_t cookie) {
    XcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, cookie, nullptr));
    if (!reply) return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        // Which kind of identifier this entry is, and how many bytes it holds.
        const auto& [kind, length] = *it.data;
        if (kind.mask != XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID || length < 4) continue;
        return static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

// Titles longer than any screen shows are kept to this many bytes: a window must not
// make every snapshot carry (and every panel measure) a megabyte of title.
constexpr std::size_t kMaxTitleBytes = 1024;

/// The title as kept: cut at a character boundary after kMaxTitleBytes, with "…".
std::string keptTitle(const char* text, std::size_t length) {
    if (length <= kMaxTitleBytes) return std::string(text, length);
    std::size_t cut = kMaxTitleBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;  // inside a character
    return std::string(text, cut) + "\u2026";
}

bool contains(const xcb_ewmh_get_atoms_reply_t& atoms, xcb_atom_t atom) {
    return std::find(atoms.atoms, atoms.atoms + atoms.atoms_len, atom) !=
           atoms.atoms + atoms.atoms_len;
}

}  // namespace

std::vector<xcb_window_t> X11WindowList::stackingFrontToBack(bool& managed) {
    const std::uint64_t turn = x_.turn();
    if (stackingTurn_ != turn) {
        stacking_ = readStacking(stackingManaged_);
        stackingTurn_ = turn;
    }
    managed = stackingManaged_;
    return stacking_;
}

std::vector<xcb_window_t> X11WindowList::readStacking(bool& managed) {
    managed = x_.hasEwmhWindowManager();
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(x_.get(), x_.root());
    const auto activeCookie = xcb_ewmh_get_active_window(x_.ewmh(), x_.screenNumber());
    std::vector<xcb_window_t> windows = managed ? managedClients() : std::vector<xcb_window_t>{};
    std::vector<xcb_window_t> rootChildren = childrenOfRoot(treeCookie);  // bottom to top
    if (!managed) windows = rootChildren;
    if (managed) orderByServerStacking(windows, rootChildren);
    std::reverse(windows.begin(), windows.end());
    focused_ = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(x_.ewmh(), activeCookie, &focused_, nullptr))
        focused_ = XCB_NONE;
    return windows;
}

std::vector<xcb_window_t> X11WindowList::childrenOfRoot(xcb_query_tree_cookie_t cookie) {
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x_.get(), cookie, nullptr));
    if (!tree) return {};
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::vector<xcb_window_t> X11WindowList::managedClients() {
    // Both lists hold the managed windows; some window managers keep only one current.
    auto stackingCookie = xcb_ewmh_get_client_list_stacking(x_.ewmh(), x_.screenNumber());
    auto listCookie = xcb_ewmh_get_client_list(x_.ewmh(), x_.screenNumber());
    std::vector<xcb_window_t> clients;
    xcb_ewmh_get_windows_reply_t list;
    if (xcb_ewmh_get_client_list_stacking_reply(x_.ewmh(), stackingCookie, &list, nullptr)) {
        clients.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    if (xcb_ewmh_get_client_list_reply(x_.ewmh(), listCookie, &list, nullptr)) {
        for (std::uint32_t i = 0; i < list.windows_len; ++i)
            if (std::find(clients.begin(), clients.end(), list.windows[i]) == clients.end())
                clients.push_back(list.windows[i]);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    return clients;
}

void X11WindowList::orderByServerStacking(std::vector<xcb_window_t>& clients,
                                          const std::vector<xcb_window_t>& rootChildren) {
    // The window manager's stacking list may lag behind a raise, or never follow one;
    // the server's stacking of the root's children is always true. Each client hangs
    // in the frame its window manager made for it: climb to the root's child, one
    // level of the tree for all clients at a time.
    //
    //   root ── frame A ── client A        client ─parent→ ... ─parent→ child of root
    //        └─ frame B ── client B
    std::unordered_map<xcb_window_t, std::size_t> height;  // place among the root's children
    for (std::size_t i = 0; i < rootChildren.size(); ++i) height[rootChildren[i]] = i + 1;
    // Frames are made once, when a window is managed: the frame found last time still
    // holds the client as long as it is a child of the root.
    std::vector<xcb_window_t> topLevel(clients.size());
    std::vector<std::size_t> climbing;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto known = frames_.find(clients[i]);
        if (known != frames_.end() && height.count(known->second)) {
            topLevel[i] = known->second;
        } else {
            topLevel[i] = clients[i];
            climbing.push_back(i);
        }
    }
    for (int depth = 0; depth < 8 && !climbing.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(climbing.size());
        for (std::size_t i : climbing) cookies.push_back(xcb_query_tree(x_.get(), topLevel[i]));
        std::vector<std::size_t> next;
        for (std::size_t k = 0; k < climbing.size(); ++k) {
            XcbReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(x_.get(), cookies[k], nullptr));
            if (!tree || tree->parent == XCB_NONE || tree->parent == x_.root()) continue;
            topLevel[climbing[k]] = tree->parent;
            next.push_back(climbing[k]);
        }
        climbing = std::move(next);
    }
    std::unordered_map<xcb_window_t, xcb_window_t> frames;
    for (std::size_t i = 0; i < clients.size(); ++i) frames.emplace(clients[i], topLevel[i]);
    frames_ = std::move(frames);  // forgets the clients that went
    std::vector<std::pair<std::size_t, xcb_window_t>> placed;
    placed.reserve(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto it = height.find(topLevel[i]);
        placed.emplace_back(it == height.end() ? 0 : it->second, clients[i]);
    }
    // Bottom to top; clients the tree does not place keep the window manager's order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < placed.size(); ++i) clients[i] = placed[i].second;
}

std::vector<X11WindowList::Entry> X11WindowList::describe(const std::vector<xcb_window_t>& windows,
                                                          bool managed) {
    const std::uint64_t turn = x_.turn();
    if (describedTurn_ != turn) {
        described_.clear();
        describedTurn_ = turn;
    }
    std::vector<xcb_window_t> unknown;
    for (xcb_window_t w : windows)
        if (!described_.count(w)) unknown.push_back(w);
    if (!unknown.empty()) {
        for (xcb_window_t w : unknown) described_[w] = std::nullopt;
        for (Entry& e : describeNow(unknown, managed)) described_[e.info.number] = std::move(e);
    }
    std::vector<Entry> entries;
    for (xcb_window_t w : windows)
        if (const auto& e = described_[w]) entries.push_back(*e);
    return entries;
}

std::vector<X11WindowList::Entry> X11WindowList::describeNow(
    const std::vector<xcb_window_t>& windows, bool managed) {
    xcb_connection_t* c = x_.get();
    xcb_ewmh_connection_t* ewmh = x_.ewmh();
    const auto desktopCookie = xcb_ewmh_get_current_desktop(ewmh, x_.screenNumber());

    const xcb_atom_t shadowAtom = gtkFrameExtents();
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (xcb_window_t w : windows) {
        pending.push_back({w, xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                           xcb_translate_coordinates(c, w, x_.root(), 0, 0),
                           xcb_ewmh_get_wm_name(ewmh, w), xcb_icccm_get_wm_class(c, w),
                           xcb_ewmh_get_wm_pid(ewmh, w), xcb_ewmh_get_wm_window_type(ewmh, w),
                           xcb_ewmh_get_wm_state(ewmh, w), xcb_ewmh_get_wm_desktop(ewmh, w),
                           xcb_ewmh_get_frame_extents(ewmh, w),
                           xcb_get_property(c, 0, w, shadowAtom, XCB_ATOM_CARDINAL, 0, 4),
                           xcb_icccm_get_wm_name(c, w)});
    }
    std::uint32_t currentDesktop = 0;
    const bool haveDesktop =
        xcb_ewmh_get_current_desktop_reply(ewmh, desktopCookie, &currentDesktop, nullptr) &&
        managed;

    std::vector<Entry> entries;
    for (const Pending& p : pending) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(c, p.position, nullptr));

        Entry e;
        WindowInfo& info = e.info;
        info.number = p.window;

        xcb_ewmh_get_utf8_strings_reply_t utf8;
        if (xcb_ewmh_get_wm_name_reply(ewmh, p.netName, &utf8, nullptr)) {
            info.title = keptTitle(utf8.strings, utf8.strings_len);
            xcb_ewmh_get_utf8_strings_reply_wipe(&utf8);
        }
        xcb_icccm_get_text_property_reply_t text;
        if (xcb_icccm_get_wm_name_reply(c, p.wmName, &text, nullptr)) {
            if (!info.title)
                info.title = keptTitle(text.name, static_cast<std::size_t>(text.name_len));
            xcb_icccm_get_text_property_reply_wipe(&text);
        }
        xcb_icccm_get_wm_class_reply_t wmClass;
        if (xcb_icccm_get_wm_class_reply(c, p.wmClass, &wmClass, nullptr)) {
            if (wmClass.class_name) info.ownerName = std::string(wmClass.class_name);
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }
        std::uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(ewmh, p.pid, &pid, nullptr))
            info.ownerPID = static_cast<std::int32_t>(pid);

        bool hidden = false;
        xcb_ewmh_get_atoms_reply_t type;
        if (xcb_ewmh_get_wm_window_type_reply(ewmh, p.type, &type, nullptr)) {
            if (contains(type, ewmh->_NET_WM_WINDOW_TYPE_DESKTOP)) e.desktopElement = true;
            if (contains(type, ewmh->_NET_WM_WINDOW_TYPE_DOCK)) info.layer = kDockLayer;
            if (contains(type, ewmh->_NET_WM_WINDOW_TYPE_UTILITY) ||
                contains(type, ewmh->_NET_WM_WINDOW_TYPE_TOOLBAR))
                info.layer = kFloatingLayer;
            for (xcb_atom_t menu :
                 {ewmh->_NET_WM_WINDOW_TYPE_MENU, ewmh->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
                  ewmh->_NET_WM_WINDOW_TYPE_POPUP_MENU, ewmh->_NET_WM_WINDOW_TYPE_TOOLTIP,
                  ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION, ewmh->_NET_WM_WINDOW_TYPE_COMBO,
                  ewmh->_NET_WM_WINDOW_TYPE_DND, ewmh->_NET_WM_WINDOW_TYPE_SPLASH})
                if (contains(type, menu)) info.layer = kMenuLayer;
            xcb_ewmh_get_atoms_reply_wipe(&type);
        }
        xcb_ewmh_get_atoms_reply_t state;
        if (xcb_ewmh_get_wm_state_reply(ewmh, p.state, &state, nullptr)) {
            if (contains(state, ewmh->_NET_WM_STATE_ABOVE) && info.layer < kFloatingLayer)
                info.layer = kFloatingLayer;
            hidden = contains(state, ewmh->_NET_WM_STATE_HIDDEN);
            xcb_ewmh_get_atoms_reply_wipe(&state);
        }
        std::uint32_t desktop = 0;
        bool elsewhere = haveDesktop &&
                         xcb_ewmh_get_wm_desktop_reply(ewmh, p.desktop, &desktop, nullptr) &&
                         desktop != 0xFFFFFFFF && desktop != currentDesktop;
        xcb_ewmh_get_extents_reply_t extents{};
        bool framed = xcb_ewmh_get_frame_extents_reply(ewmh, p.extents, &extents, nullptr);
        Extents shadow = shadowOf(c, p.shadow);

        if (!attributes || !geometry || !position) continue;  // gone meanwhile
        // Without a window manager, windows that bypass it (menus, overlays, our own)
        // are no windows of the user's.
        if (!managed && attributes->override_redirect) continue;
        const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        info.onScreen = viewable && !hidden && !elsewhere;
        // The window manager's frame around the window, less the window's own shadow:
        // the window is what shows of it. A shadow as large as the window is none.
        if (shadow.left + shadow.right >= geometry->width ||
            shadow.top + shadow.bottom >= geometry->height)
            shadow = {};
        const float left = (framed ? static_cast<float>(extents.left) : 0) - shadow.left;
        const float right = (framed ? static_cast<float>(extents.right) : 0) - shadow.right;
        const float top = (framed ? static_cast<float>(extents.top) : 0) - shadow.top;
        const float bottom = (framed ? static_cast<float>(extents.bottom) : 0) - shadow.bottom;
        info.bounds = {static_cast<float>(position->dst_x) - left,
                       static_cast<float>(position->dst_y) - top,
                       static_cast<float>(geometry->width) + left + right,
                       static_cast<float>(geometry->height) + top + bottom};
        entries.push_back(std::move(e));
    }
    completeProcesses(entries);
    return entries;
}

void X11WindowList::completeProcesses(std::vector<Entry>& entries) {
    // The process the client names, else the one the server knows (asked in one more
    // round, for those windows only), else none: the window then stands for itself (Xt
    // and Motif programs, clients of other hosts).
    xcb_connection_t* c = x_.get();
    std::vector<std::pair<Entry*, xcb_res_query_client_ids_cookie_t>> asked;
    for (Entry& e : entries) {
        if (e.info.ownerPID > 0) continue;
        if (!x_.hasClientPids()) {
            e.info.ownerPID = windowAsApplication(e.info.number);
            continue;
        }
        const xcb_res_client_id_spec_t clientOfWindow{e.info.number,
                                                      XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        asked.emplace_back(&e, xcb_res_query_client_ids(c, 1, &clientOfWindow));
    }
    for (auto& [e, cookie] : asked) {
        const std::int32_t serverPid = clientPid(c, cookie);
        e->info.ownerPID = serverPid > 0 ? serverPid : windowAsApplication(e->info.number);
    }
}

xcb_atom_t X11WindowList::gtkFrameExtents() {
    if (gtkFrameExtents_ == XCB_ATOM_NONE) gtkFrameExtents_ = x_.atom("_GTK_FRAME_EXTENTS");
    return gtkFrameExtents_;
}

std::vector<X11WindowList::Entry> X11WindowList::allWindows() {
    bool managed = false;
    std::vector<xcb_window_t> windows = stackingFrontToBack(managed);
    return describe(windows, managed);
}

std::vector<X11WindowList::Entry> X11WindowList::windowsOfProcess(std::int32_t pid) {
    bool managed = false;
    const std::vector<xcb_window_t> windows = stackingFrontToBack(managed);
    if (const xcb_window_t alone = windowOfApplication(pid)) {
        if (std::find(windows.begin(), windows.end(), alone) == windows.end()) return {};
        std::vector<Entry> entry = describe({alone}, managed);
        std::erase_if(entry, [pid](const Entry& e) { return e.info.ownerPID != pid; });
        return entry;
    }
    // Every window read this turn already (a selection's snapshot): sorted out from that.
    const std::uint64_t turn = x_.turn();
    if (describedTurn_ == turn &&
        std::all_of(windows.begin(), windows.end(),
                    [this](xcb_window_t w) { return described_.count(w) != 0; })) {
        std::vector<Entry> mine = describe(windows, managed);
        std::erase_if(mine, [pid](const Entry& e) { return e.info.ownerPID != pid; });
        return mine;
    }
    // Windows that name their process are sorted out here; the others are described
    // (which asks the server for their process) and sorted out after. What a window
    // named is kept while answers are kept (a window's process does not change), for
    // the windows still there: only new windows are asked.
    if (!x_.keepsAnswers()) namedPids_.clear();
    std::erase_if(namedPids_, [&](const auto& known) {
        return std::find(windows.begin(), windows.end(), known.first) == windows.end();
    });
    xcb_ewmh_connection_t* ewmh = x_.ewmh();
    std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> asked;
    for (xcb_window_t w : windows)
        if (!namedPids_.count(w)) asked.emplace_back(w, xcb_ewmh_get_wm_pid(ewmh, w));
    for (const auto& [w, cookie] : asked) {
        std::uint32_t named = 0;
        namedPids_[w] = xcb_ewmh_get_wm_pid_reply(ewmh, cookie, &named, nullptr) ? named : 0;
    }
    std::vector<xcb_window_t> candidates;
    for (xcb_window_t w : windows) {
        const std::uint32_t named = namedPids_[w];
        if (named == 0 || static_cast<std::int32_t>(named) == pid) candidates.push_back(w);
    }
    std::vector<Entry> mine = describe(candidates, managed);
    std::erase_if(mine, [pid](const Entry& e) { return e.info.ownerPID != pid; });
    return mine;
}

std::optional<std::vector<WindowInfo>> X11WindowList::copyWindowInfo(std::uint32_t options,
                                                                     std::uint32_t relativeTo) {
    const WindowListRequest request(options, relativeTo);
    std::vector<WindowInfo> list;
    if (request.referenceAlone()) {
        // The reference window alone (the follow loop asks ten times a second): no list.
        std::vector<Entry> one = describe({relativeTo}, x_.hasEwmhWindowManager());
        if (!one.empty() && request.keeps(one.front().info, one.front().desktopElement))
            list.push_back(one.front().info);
        return list;
    }
    bool managed = false;
    std::vector<xcb_window_t> stacking = stackingFrontToBack(managed);
    auto reference = std::find(stacking.begin(), stacking.end(), relativeTo);
    if (request.relative() && reference == stacking.end()) return list;

    std::vector<xcb_window_t> wanted;
    for (auto it = stacking.begin(); it != stacking.end(); ++it)
        if (request.wantsPlace(it < reference ? -1 : (it == reference ? 0 : 1)))
            wanted.push_back(*it);
    for (Entry& e : describe(wanted, managed))
        if (request.keeps(e.info, e.desktopElement)) list.push_back(std::move(e.info));
    return list;
}

}  // namespace kivrel
