#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tabulon {

// Makes the pages of [data, data + bytes) present now, where the system can
// do that in one call (Linux): far cheaper than faulting them in one by one
// as they are first written, above all on a virtual machine. The content
// stays as it is; elsewhere nothing happens.
void FaultIn(char* data, std::size_t bytes) noexcept;

// Memory for the bulk of a big table. Touching fresh memory page by page is
// what costs most when a feed of a gigabyte is stored: on Linux a large
// region is mapped from the system, and another thread faults its pages in
// ahead of use, many at a time, as far as its owner says it will write
// (WillUse). Pages that are never touched cost nothing.
class BigMemory {
public:
    BigMemory() = default;
    explicit BigMemory(std::size_t bytes);
    BigMemory(BigMemory&& other) noexcept;
    BigMemory& operator=(BigMemory&& other) noexcept;
    BigMemory(const BigMemory&) = delete;
    BigMemory& operator=(const BigMemory&) = delete;
    ~BigMemory();

    [[nodiscard]] char* data() const noexcept { return m_data; }
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }

    // Says that the bytes up to `upTo` will be written soon: on Linux their
    // pages are faulted in ahead of use (by another thread for big memory).
    // Pages past what was said are faulted in as they are touched.
    void WillUse(std::size_t upTo) noexcept;

    // Gives the pages past the first `used` bytes back to the system where it
    // can; they read as zeros when they are used again.
    void GiveBackPast(std::size_t used) noexcept;

private:
    void Release() noexcept;

    char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
    std::size_t m_faultedIn = 0; // small memory: faulted in up to here
};

} // namespace tabulon

namespace tabulon {

// The machine's physical memory in bytes; 0 where the system does not say.
[[nodiscard]] std::uint64_t PhysicalMemoryBytes() noexcept;

} // namespace tabulon
