/*
 * Rounds a buffer inward to 2 MiB boundaries and advises huge pages for that span with madvise;
 * elsewhere, or when turned off, it does nothing.
 */
#include "Platform/HugePages.h"

#include <atomic>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
// Atomic: one thread may switch it while another reads it.
std::atomic<bool> g_enabled{true};
} // namespace

void HugePages::setEnabled(bool enabled) {
    g_enabled = enabled;
}

void HugePages::request(const void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || size < minimumSize || !g_enabled)
        return;
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Data at 0x1100000, 6 MiB long: first rounds up to 0x1200000, the end 0x1700000 rounds down
    // to 0x1600000, so 4 MiB are advised.
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(hugePage - 1);
    if (last <= first)
        return;
    // Advice only: on a kernel without transparent huge pages this fails and nothing changes.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
