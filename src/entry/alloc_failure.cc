// Exhausted memory anywhere in the program is reported in one line and aborts.

#include <cstdint>
#include <cstdlib>
#include <new>

#include "common/fixed_text.h"

namespace {

// Both allocators end here, so their callers never get a null pointer. It reports the size asked
// for, before any adjustment for zero, and aborts instead of throwing std::bad_alloc.
[[noreturn]] void allocation_failed(std::size_t size) {
  (FixedText() << "memory allocation of " << std::uint64_t{size} << " bytes failed\n").write_to_stderr();
  std::abort();
}

void* allocate(std::size_t size) {
  // malloc(0) may return null, which would pass for exhausted memory here, so an empty request
  // asks for one byte.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) allocation_failed(size);
  return memory;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  void* memory = nullptr;
  // posix_memalign wants a multiple of the pointer size: with 8-byte pointers an alignment of 4 is
  // raised to 8, and 64 stays. Failure is told by the return value.
  if (::posix_memalign(&memory, align < sizeof(void*) ? sizeof(void*) : align,
                       size == 0 ? 1 : size) != 0) {
    allocation_failed(size);
  }
  return memory;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms abort too, so a caller's branch for a null result is not reached.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, alignment);
}

// free() takes memory from malloc and posix_memalign alike, so size and alignment can be ignored.
// Another allocator above would need matching changes here.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
