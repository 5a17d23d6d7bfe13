// The page's operator new: malloc, and the end of the program when memory
// runs out, as an uncaught std::bad_alloc would be here.
//
// The C++ library's own asks a new-handler through a function pointer when
// malloc fails. To ASYNCIFY that call might reach a wait, so every function
// that allocates, and every caller of one, would carry the code that unwinds
// and rewinds the stack. The program sets no new-handler.

#include <cstdlib>
#include <new>

namespace {

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocateOrEnd(std::size_t size, std::size_t alignment) {
    if (void* p = allocate(size, alignment)) return p;
    std::abort();
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrEnd(size, 0); }
void* operator new[](std::size_t size) { return allocateOrEnd(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrEnd(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateOrEnd(size, static_cast<std::size_t>(a)); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
