#include "model/big_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#endif

namespace tabulon {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// Zeroing fresh pages is most of what storing a big feed costs. This thread
// faults the pages of new big memory in, 2 MiB at a time from its start, up
// to where its owner says it will write soon (WillUse), while the thread
// that asked for the memory is still filling what comes before; the data is
// never touched (MADV_POPULATE_WRITE only maps pages). Faulting no further
// than that keeps the room a column has not reached out of the process's
// memory.
class Prefaulter {
public:
    static Prefaulter& Instance()
    {
        // Never destroyed: the thread may outlive every static object.
        static auto* prefaulter = new Prefaulter;
        return *prefaulter;
    }

    void Add(char* data, std::size_t size, std::size_t allowed)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_works) {
            return;
        }
        m_jobs.push_back({data, size, std::min(allowed, size)});
        m_wake.notify_all();
    }

    // The pages of `data` up to `upTo` may be faulted in.
    void Allow(const char* data, std::size_t upTo)
    {
        const std::lock_guard lock(m_mutex);
        for (Job& job : m_jobs) {
            if (job.data == data) {
                job.allowed = std::max(job.allowed, std::min(upTo, job.size));
                m_wake.notify_all();
                return;
            }
        }
    }

    // Drops the work on `data` and waits while a piece of it is faulted in,
    // so that the memory can be unmapped.
    void Forget(const char* data)
    {
        std::unique_lock lock(m_mutex);
        std::erase_if(m_jobs, [data](const Job& job) { return job.data == data; });
        m_wake.wait(lock, [&] { return m_busy != data; });
    }

private:
    struct Job {
        char* data;
        std::size_t size;
        std::size_t allowed; // faulted in up to here at the most
        std::size_t done = 0;
    };

    // The first job with pages to fault in, or the end.
    std::deque<Job>::iterator NextJob()
    {
        return std::find_if(m_jobs.begin(), m_jobs.end(),
                            [](const Job& job) { return job.done < job.allowed; });
    }

    Prefaulter()
    {
        std::thread([this] { Run(); }).detach();
    }

    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [&] { return NextJob() != m_jobs.end(); });
            const auto next = NextJob();
            Job& job = *next;
            char* piece = job.data + job.done;
            const std::size_t length = std::min(kHugePage, job.size - job.done);
            job.done += length;
            m_busy = job.data;
            if (job.done == job.size) {
                m_jobs.erase(next);
            }
            lock.unlock();
            const bool ok = madvise(piece, length, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
            lock.lock();
            m_busy = nullptr;
            if (!ok) { // an older kernel: memory is faulted in as it is used
                m_works = false;
                m_jobs.clear();
            }
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    const char* m_busy = nullptr;
    bool m_works = true;
};
#endif

#if defined(__linux__)
// Tells the system `advice` for the whole pages inside [data, data + bytes):
// madvise wants an aligned start, and the pages at either end may hold
// other data.
void AdviseWholePages(char* data, std::size_t bytes, int advice) noexcept
{
    constexpr std::uintptr_t kPage = 4096;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (end > start) {
        madvise(reinterpret_cast<void*>(start), end - start, advice);
    }
}
#endif

// Gives the whole pages inside [data, data + bytes) back to the system; they
// read as zeros when they are touched again.
void ForgetPages(char* data, std::size_t bytes) noexcept
{
#if defined(__linux__)
    AdviseWholePages(data, bytes, MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace

void FaultIn(char* data, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    AdviseWholePages(data, bytes, MADV_POPULATE_WRITE); // the content stays as it is
#else
    (void)data;
    (void)bytes;
#endif
}

BigMemory::BigMemory(std::size_t bytes) : m_size(bytes)
{
#if defined(__linux__)
    if (bytes >= kHugePage) {
        // 2 MiB-aligned, so that a system that backs big memory with huge
        // pages by itself can: map a little more and keep the aligned part.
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
        // What lies behind the memory goes from the page after its last byte:
        // the system unmaps whole pages only (an address inside a page is
        // refused, and the tail would stay mapped after the memory is gone).
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t tail = (aligned + bytes + page - 1) & ~(page - 1);
        const std::uintptr_t end = start + mapped;
        if (end > tail) {
            munmap(reinterpret_cast<void*>(tail), end - tail);
        }
        m_data = reinterpret_cast<char*>(aligned);
        // No huge pages are asked for. On a virtual machine that hands the
        // memory its guest has left free back to the host, the guest's free
        // huge pages are just those handed back, and each must be backed by
        // the host again when it is touched: 1 GiB of fresh huge pages took
        // 2.0-2.3 s there a few seconds after other work, small pages
        // 0.46-0.51 s (and huge pages 0.13-0.58 s, small 0.44-0.50 s, right
        // after memory was freed). The load of a big feed after anything
        // else was a second slower at times.
        m_mapped = true;
#if defined(MADV_POPULATE_WRITE)
        Prefaulter::Instance().Add(m_data, bytes, kHugePage);
#endif
        return;
    }
#endif
    m_data = static_cast<char*>(::operator new(bytes));
}

BigMemory::BigMemory(BigMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false)),
      m_faultedIn(std::exchange(other.m_faultedIn, 0))
{
}

BigMemory& BigMemory::operator=(BigMemory&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
        m_faultedIn = std::exchange(other.m_faultedIn, 0);
    }
    return *this;
}

BigMemory::~BigMemory()
{
    Release();
}

void BigMemory::WillUse(std::size_t upTo) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (m_mapped) {
        Prefaulter::Instance().Allow(m_data, upTo);
        return;
    }
#endif
    // Small memory is faulted in right here: one call for what would be
    // many faults.
    upTo = std::min(upTo, m_size);
    if (upTo > m_faultedIn) {
        FaultIn(m_data + m_faultedIn, upTo - m_faultedIn);
        m_faultedIn = upTo;
    }
}

void BigMemory::GiveBackPast(std::size_t used) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (m_mapped) {
        Prefaulter::Instance().Forget(m_data);
    }
#endif
    // Mapped memory may be faulted in anywhere (the prefaulter, the system's
    // huge pages); small memory as far as WillUse went.
    const std::size_t touched = m_mapped ? m_size : m_faultedIn;
    if (touched > used) {
        ForgetPages(m_data + used, touched - used);
    }
    m_faultedIn = std::min(m_faultedIn, used);
}

void BigMemory::Release() noexcept
{
    if (m_data == nullptr) {
        return;
    }
#if defined(__linux__)
    if (m_mapped) {
#if defined(MADV_POPULATE_WRITE)
        Prefaulter::Instance().Forget(m_data);
#endif
        munmap(m_data, m_size);
        m_data = nullptr;
        return;
    }
#endif
    ::operator delete(m_data);
    m_data = nullptr;
}

} // namespace tabulon

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tabulon {

std::uint64_t PhysicalMemoryBytes() noexcept
{
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
}

} // namespace tabulon
