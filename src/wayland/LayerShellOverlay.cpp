#include "wayland/LayerShellOverlay.h"

#include <algorithm>

namespace kivrel {

std::unique_ptr<LayerShellOverlay> LayerShellOverlay::open(std::string& why,
                                                           WaylandConnection::Log log) {
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::open(why, std::move(log));
    if (!connection) return nullptr;
    if (!connection->layerShell() || !connection->compositor() || !connection->shm()) {
        why = "the compositor has no layer shell (zwlr_layer_shell_v1)";
        return nullptr;
    }
    return std::unique_ptr<LayerShellOverlay>(new LayerShellOverlay(std::move(connection)));
}

LayerShellOverlay::LayerShellOverlay(std::unique_ptr<WaylandConnection> connection)
    : connection_(std::move(connection)),
      keyboard_(std::make_unique<WaylandKeyboard>(*connection_)),
      pointer_(std::make_unique<WaylandPointer>(*connection_)) {
    connection_->setOutputsChanged([this] { outputsChanged(); });
    connection_->setDispatched([this] { keyboard_->settle(); });
    // Each output's surface asks for its configure now, so that the first selection
    // finds it ready.
    for (const WaylandOutput* output : placedOutputs()) surfaceOn(*output);
    connection_->flush();
}

LayerShellOverlay::~LayerShellOverlay() {
    connection_->setOutputsChanged({});
    connection_->setDispatched({});
    drawn_.clear();
    surfaces_.clear();
    pointer_.reset();
    keyboard_.reset();
    connection_->flush();
}

std::vector<const WaylandOutput*> LayerShellOverlay::placedOutputs() const {
    std::vector<const WaylandOutput*> placed;
    for (const auto& o : connection_->outputs())
        if (o->placed()) placed.push_back(o.get());
    return placed;
}

void LayerShellOverlay::outputsChanged() {
    // A surface whose output went goes with it, before the output's object does.
    std::erase_if(surfaces_, [this](const std::unique_ptr<LayerSurface>& s) {
        const auto& all = connection_->outputs();
        const bool gone = std::none_of(all.begin(), all.end(),
                                       [&](const auto& o) { return o.get() == &s->output(); });
        if (!gone) return false;
        if (keyboardSurface_ == s.get()) keyboardSurface_ = nullptr;
        std::erase_if(drawn_, [&](const auto& d) { return d.first == s.get(); });
        return true;
    });
    for (const WaylandOutput* output : placedOutputs()) surfaceOn(*output);
}

LayerSurface& LayerShellOverlay::surfaceOn(const WaylandOutput& output) {
    auto it = std::find_if(surfaces_.begin(), surfaces_.end(),
                           [&](const auto& s) { return &s->output() == &output; });
    if (it != surfaces_.end() && !(*it)->closed()) return **it;
    if (it != surfaces_.end()) {
        if (keyboardSurface_ == it->get()) keyboardSurface_ = nullptr;
        std::erase_if(drawn_, [&](const auto& d) { return d.first == it->get(); });
        surfaces_.erase(it);
    }
    surfaces_.push_back(std::make_unique<LayerSurface>(*connection_, output));
    surfaces_.back()->takeClicks(takesClicks());
    return *surfaces_.back();
}

std::vector<OverlaySurfaces::Output> LayerShellOverlay::outputs() {
    std::vector<Output> list;
    for (const WaylandOutput* o : placedOutputs())
        list.push_back({o->logical, surfaceOn(*o).scale()});
    return list;
}

std::optional<OverlaySurfaces::Canvas> LayerShellOverlay::canvas(std::size_t index) {
    const std::vector<const WaylandOutput*> placed = placedOutputs();
    if (index >= placed.size()) return std::nullopt;
    LayerSurface& surface = surfaceOn(*placed[index]);
    // A surface made a moment ago waits for the compositor's configure.
    if (!surface.configured()) connection_->roundtrip();
    ShmBuffer* buffer = surface.freeBuffer();
    if (!buffer) return std::nullopt;
    std::erase_if(drawn_, [&](const auto& d) { return d.first == &surface; });
    drawn_.emplace_back(&surface, buffer);
    return Canvas{buffer->pixels(), buffer->width(), buffer->height(), buffer->stride()};
}

void LayerShellOverlay::show(std::size_t keyboardOutput) {
    const std::vector<const WaylandOutput*> placed = placedOutputs();
    if (!keyboardSurface_ && keyboardOutput < placed.size())
        keyboardSurface_ = &surfaceOn(*placed[keyboardOutput]);
    std::vector<const WaylandOutput*> emptied;
    for (const auto& surface : surfaces_) {
        const bool keyboard = surface.get() == keyboardSurface_;
        auto drawn = std::find_if(drawn_.begin(), drawn_.end(),
                                  [&](const auto& d) { return d.first == surface.get(); });
        ShmBuffer* buffer = drawn != drawn_.end() ? drawn->second : nullptr;
        // The surface that holds the keyboard stays mapped, empty where nothing is drawn;
        // so do all of them while they take the clicks.
        const bool holds = keyboard && !keyboardLent_;
        if (buffer)
            surface->show(*buffer, holds);
        else if (keyboard || clicks_)
            surface->showEmpty(holds);
        else if (surface->mapped())
            emptied.push_back(&surface->output());
    }
    drawn_.clear();
    for (const WaylandOutput* output : emptied) renew(*output);
    connection_->flush();
}

void LayerShellOverlay::lendKeyboard(bool lent) {
    if (lent == keyboardLent_) return;
    keyboardLent_ = lent;
    // The panel is clicked into as well: meanwhile a click is no interruption.
    for (const auto& surface : surfaces_) surface->takeClicks(takesClicks());
    if (keyboardSurface_) keyboardSurface_->holdKeyboard(!lent);
    connection_->flush();
}

void LayerShellOverlay::watch(Handler handler) {
    // Every output shows a surface of nothing where none shows yet, and all of them take
    // the clicks, which therefore reach no window.
    clicks_ = true;
    pointer_->setPressed([this, handler] {
        if (takesClicks()) handler(Kind::kPointerButton);
    });
    for (const WaylandOutput* output : placedOutputs()) {
        LayerSurface& surface = surfaceOn(*output);
        surface.takeClicks(takesClicks());
        if (!surface.mapped()) surface.showEmpty(false);
    }
    connection_->flush();
}

void LayerShellOverlay::stopWatching() {
    clicks_ = false;
    pointer_->setPressed({});
    for (const auto& surface : surfaces_) surface->takeClicks(false);
    connection_->flush();
}

void LayerShellOverlay::hide() {
    drawn_.clear();
    keyboardSurface_ = nullptr;
    for (const WaylandOutput* output : placedOutputs()) renew(*output);
    connection_->flush();
}

void LayerShellOverlay::renew(const WaylandOutput& output) {
    // A surface that shows nothing more is made anew rather than unmapped: configures
    // the compositor sent before an unmapping would still come, and acknowledging one of
    // them after it is a protocol error. The new one asks for its configure at once.
    std::erase_if(surfaces_, [&](const auto& s) {
        if (&s->output() != &output) return false;
        if (keyboardSurface_ == s.get()) keyboardSurface_ = nullptr;
        return true;
    });
    surfaceOn(output);
}

}  // namespace kivrel
