#include "model/big_memory.h"

#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tabulon {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

BigMemory::BigMemory(std::size_t bytes) : m_size(bytes)
{
#if defined(__linux__)
    if (bytes >= kHugePage) {
        // Huge pages need 2 MiB-aligned memory: map a little more and keep the
        // aligned part.
        const std::size_t mapped = bytes + kHugePage;
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) {
            munmap(p, aligned - start);
        }
        const std::uintptr_t end = start + mapped;
        if (end > aligned + bytes) {
            munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
        }
        m_data = reinterpret_cast<char*>(aligned);
        madvise(m_data, bytes, MADV_HUGEPAGE); // a hint; without it the memory works all the same
        m_mapped = true;
        return;
    }
#endif
    m_data = static_cast<char*>(::operator new(bytes));
}

BigMemory::BigMemory(BigMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

BigMemory& BigMemory::operator=(BigMemory&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

BigMemory::~BigMemory()
{
    Release();
}

void BigMemory::Release() noexcept
{
    if (m_data == nullptr) {
        return;
    }
#if defined(__linux__)
    if (m_mapped) {
        munmap(m_data, m_size);
        m_data = nullptr;
        return;
    }
#endif
    ::operator delete(m_data);
    m_data = nullptr;
}

} // namespace tabulon
