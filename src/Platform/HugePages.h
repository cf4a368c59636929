#pragma once

#include <cstddef>

// A large read buffer of Brimwell's own, filled once and parsed straight away (a notes file of tens
// of megabytes while it loads), asks the kernel for huge pages. Each 4 KiB page touched for the
// first time costs a page fault, and on virtual machines a fault can cost tens of microseconds: at
// 2 MiB a page, a 100 MB read takes fifty faults instead of twenty-five thousand. A request that
// the kernel does not honour changes nothing. Memory that a library allocates and manages is
// never advised.
class HugePages {
public:
    // Buffers smaller than this gain nothing worth a system call.
    static constexpr std::size_t minimumSize = std::size_t(4) << 20;

    // Asks for huge pages under the 2 MiB-aligned part of [data, data + size), before it is first
    // written. Only memory the caller owns and keeps mapped.
    static void request(const void* data, std::size_t size);

    // On by default; the load benchmark turns it off to measure what the advice alone gains.
    static void setEnabled(bool enabled);
};
