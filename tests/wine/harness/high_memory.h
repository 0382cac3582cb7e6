// x64 hosts: what the process obtains after its start lives above 4 GB, so
// that a pointer cut to 32 bits anywhere (in the host, in a library it
// loads, in a message parameter, a window long or a timer id) points at
// nothing instead of working by luck.
//
// Included by wtest.h in 64-bit hosts, which call it before main: every free
// region of the address space below 4 GB is reserved (never committed), and
// each heap of the process is filled below 4 GB until it gives a block above,
// so that the heaps' later blocks, new heaps, thread stacks, the images of
// libraries loaded later (relocated if their base is taken) and the blocks
// they allocate all come from above 4 GB. What existed before (the main
// thread's stack, the program's image) stays where it was: hosts hand the
// library texts and buffers of wtest::HighBlock, and call it from a thread
// of wtest::OnHighStack, for those.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>

namespace wtest {

const ULONG_PTR kFourGb = 0x100000000ull;

inline bool AboveFourGb(const void* p) { return reinterpret_cast<ULONG_PTR>(p) >= kFourGb; }

struct LowMemoryClosed {
    size_t regions = 0;       // free regions below 4 GB reserved
    size_t bytes = 0;         // their size
    size_t heaps = 0;         // heaps filled below 4 GB
    size_t heap_blocks = 0;   // blocks left allocated to fill them
};

inline LowMemoryClosed& LowMemory() {
    static LowMemoryClosed state;
    return state;
}

inline void CloseLowMemory() {
#ifdef _WIN64
    LowMemoryClosed& state = LowMemory();
    const ULONG_PTR granularity = 0x10000;
    ULONG_PTR address = granularity;
    while (address < kFourGb) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info)) break;
        const ULONG_PTR base = reinterpret_cast<ULONG_PTR>(info.BaseAddress);
        ULONG_PTR end = base + info.RegionSize;
        if (end > kFourGb) end = kFourGb;
        if (info.State == MEM_FREE) {
            // Reservations start on the allocation granularity.
            const ULONG_PTR start = (base + granularity - 1) & ~(granularity - 1);
            if (start < end && VirtualAlloc(reinterpret_cast<void*>(start), end - start, MEM_RESERVE,
                                            PAGE_NOACCESS)) {
                state.regions++;
                state.bytes += end - start;
            }
        }
        if (end <= address) break;
        address = end;
    }
    // The heaps' free space below 4 GB, taken in blocks from large to small,
    // until each heap grows above.
    HANDLE heaps[64];
    DWORD count = GetProcessHeaps(64, heaps);
    if (count > 64) count = 64;
    for (DWORD i = 0; i < count; ++i) {
        bool filled = false;
        for (SIZE_T size = 1 << 20; size >= 16; size >>= 2) {
            for (int n = 0; n < 1000000; ++n) {
                void* block = HeapAlloc(heaps[i], 0, size);
                if (!block) break;
                if (AboveFourGb(block)) {
                    HeapFree(heaps[i], 0, block);
                    filled = true;
                    break;
                }
                state.heap_blocks++;
            }
        }
        if (filled) state.heaps++;
    }
#endif
}

#ifdef _WIN64
// Before main, once for the whole program.
inline const bool kLowMemoryClosed = (CloseLowMemory(), true);
#endif

// Runs `body` on a thread of its own, created after the start and so with
// its stack above 4 GB: what the code it calls keeps on the stack (a
// dialog's object, a request's record) then lives there too. Gives false
// when no such thread could be run.
template <typename Body>
bool OnHighStack(Body body) {
    struct Call {
        static DWORD WINAPI Run(LPVOID p) {
            (*static_cast<Body*>(p))();
            return 0;
        }
    };
    HANDLE thread = CreateThread(nullptr, 1 << 20, &Call::Run, &body, 0, nullptr);
    if (!thread) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

// A block of its own, allocated top-down (above 4 GB in a 64-bit process),
// whose last byte is followed by a page that cannot be touched: a text put
// at its end ends at the block's end, and a buffer taken from its end has
// nothing after it, so reading or writing past either faults.
class HighBlock {
public:
    explicit HighBlock(size_t size) : size_(size) {
        const size_t page = 4096;
        const size_t pages = (size + page - 1) / page + 1;
        base_ = static_cast<char*>(
            VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
        if (!base_) return;
        DWORD old = 0;
        VirtualProtect(base_ + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        data_ = base_ + (pages - 1) * page - size;
        std::memset(data_, 0x5A, size);
    }
    ~HighBlock() {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    HighBlock(const HighBlock&) = delete;
    HighBlock& operator=(const HighBlock&) = delete;

    char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    char* base_ = nullptr;
    char* data_ = nullptr;
    size_t size_ = 0;
};

// A text in a HighBlock, its terminating zero the block's last byte.
class HighText {
public:
    explicit HighText(const char* text) : block_(std::strlen(text) + 1) {
        if (block_.data()) std::memcpy(block_.data(), text, block_.size());
    }
    const char* c_str() const { return block_.data(); }

private:
    HighBlock block_;
};

}  // namespace wtest
