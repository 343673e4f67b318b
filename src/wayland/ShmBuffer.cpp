/*
 * Makes a picture both processes can see: an anonymous memory file is sized, mapped here and
 * passed to the compositor as a wl_shm pool holding a single buffer.
 */
#include "wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace kivrel {

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, int width, int height) {
    if (!shm || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    b->width_ = width;
    b->height_ = height;
    // Widened before multiplying; 1920 by 1080 gives 8,294,400 bytes.
    b->size_ = static_cast<std::size_t>(width) * height * 4;
    const int fd = ::memfd_create("kivrel-overlay", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::ftruncate(fd, static_cast<off_t>(b->size_)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* memory = ::mmap(nullptr, b->size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    b->pixels_ = static_cast<std::uint8_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(b->size_));
    b->buffer_ =
        wl_shm_pool_create_buffer(pool, 0, width, height, b->stride(), WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and the mapping outlasts the descriptor.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    static const wl_buffer_listener kListener{
        [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }};
    wl_buffer_add_listener(b->buffer_, &kListener, b.get());
    return b;
}

// An early return in create() also ends here, with whichever of the two was not made still null.
ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) ::munmap(pixels_, size_);
}

}  // namespace kivrel
