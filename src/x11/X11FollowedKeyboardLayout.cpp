/*
 * Keeps a keymap current on a private display connection, whose owner polls the descriptor and
 * calls dispatch until it returns false.
 */
#include "x11/X11FollowedKeyboardLayout.h"

namespace kivrel {

std::unique_ptr<X11FollowedKeyboardLayout> X11FollowedKeyboardLayout::open() {
    std::string error;
    std::unique_ptr<XcbConnection> x = XcbConnection::open(error);
    if (!x) return nullptr;
    return std::make_unique<X11FollowedKeyboardLayout>(std::move(x));
}

// The header declares x_ before layout_, so *x_ is already valid here.
X11FollowedKeyboardLayout::X11FollowedKeyboardLayout(std::unique_ptr<XcbConnection> connection)
    : x_(std::move(connection)), layout_(*x_, true) {
    x_->flush();
}

bool X11FollowedKeyboardLayout::dispatch() {
    if (x_->lost()) return false;
    x_->dispatchPending();
    return !x_->lost();
}

}  // namespace kivrel
