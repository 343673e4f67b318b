#pragma once

#include <cstdint>
#include <memory>

struct wl_shm;
struct wl_buffer;

namespace kivrel {

/// One picture in memory shared with the compositor (wl_shm, ARGB8888: premultiplied,
/// native byte order). The compositor reads it from the commit that shows it until it
/// releases it; meanwhile it is busy and must not be drawn into.
class ShmBuffer {
public:
    /// Nothing when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    std::uint8_t* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    bool busy() const { return busy_; }
    /// Handed to the compositor: busy until it releases the buffer.
    void attached() { busy_ = true; }

private:
    ShmBuffer() = default;

    wl_buffer* buffer_ = nullptr;
    std::uint8_t* pixels_ = nullptr;
    std::size_t size_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool busy_ = false;
};

}  // namespace kivrel
