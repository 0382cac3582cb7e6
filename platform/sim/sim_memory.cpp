#include "platform/sim/control/memory.h"

#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "platform/sim/control/core.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SIM_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SIM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SIM_POISON(p, n) ((void)(p), (void)(n))
#define SIM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

struct Block {
  unsigned char* data;
  SIZE_T size;
  SIZE_T allocated;  // what `data` holds; more than `size` only after a shrink in place
  bool moveable;
  bool local;
  int locks;
  bool lock_fails;
};

std::map<const void*, Block>& Blocks() {
  static std::map<const void*, Block> blocks;
  return blocks;
}

void DropData(Block& b) {
  SIM_UNPOISON(b.data, b.allocated);
  delete[] b.data;
  b.data = nullptr;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      for (auto& b : Blocks()) DropData(b.second);
      Blocks().clear();
    });
  }
} reset_hook;

unsigned char* NewData(SIZE_T bytes, bool zero) {
  // Exactly the bytes asked, not one more, so the sanitizers see a write
  // past the block. A zero-size block still has an address of its own.
  unsigned char* p = new unsigned char[bytes];
  std::memset(p, zero ? 0 : 0xCD, bytes);  // 0xCD: garbage, as unzeroed memory may hold
  return p;
}

HGLOBAL Alloc(UINT flags, SIZE_T bytes, bool local) {
  bool moveable = (flags & GMEM_MOVEABLE) != 0;
  unsigned char* data = NewData(bytes, (flags & GMEM_ZEROINIT) != 0);
  const void* handle = moveable ? sim::NewHandle() : data;
  Blocks()[handle] = {data, bytes, bytes, moveable, local, 0, false};
  sim::Acquire(local ? sim::Res::LocalBlock : sim::Res::GlobalBlock, handle);
  return const_cast<void*>(handle);
}

Block* Find(const void* h) {
  auto it = Blocks().find(h);
  return it == Blocks().end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  std::ostringstream d;
  d << "flags=0x" << std::hex << flags << std::dec << " bytes=" << bytes;
  if (sim::Enter("GlobalAlloc", d.str())) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return Alloc(flags, bytes, false);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  std::ostringstream d;
  d << "bytes=" << bytes;
  if (sim::Enter("GlobalReAlloc", d.str())) return nullptr;
  Block* b = Find(mem);
  if (!b) return nullptr;
  // A fixed or locked block cannot move; the simulation then refuses to grow it,
  // so code that relies on moving it shows up.
  if (!b->moveable || b->locks > 0) {
    if (bytes > b->size) return nullptr;
    // Shrunk where it lies: the bytes past the new size are out of bounds.
    SIM_POISON(b->data + bytes, b->size - bytes);
    b->size = bytes;
    return mem;
  }
  unsigned char* data = NewData(bytes, (flags & GMEM_ZEROINIT) != 0);
  std::memcpy(data, b->data, bytes < b->size ? bytes : b->size);
  DropData(*b);
  b->data = data;  // moved: stale pointers from an earlier lock are now invalid
  b->size = bytes;
  b->allocated = bytes;
  return mem;
}

LPVOID GlobalLock(HGLOBAL mem) {
  if (sim::Enter("GlobalLock")) return nullptr;
  Block* b = Find(mem);
  if (!b || b->lock_fails) return nullptr;
  if (b->moveable) ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  if (sim::Enter("GlobalUnlock")) return FALSE;
  Block* b = Find(mem);
  if (!b || !b->moveable || b->locks == 0) return FALSE;
  --b->locks;
  // Unlocked at last: FALSE, and the last error says there was no error.
  if (b->locks == 0) sim::SetError(ERROR_SUCCESS);
  return b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (sim::Enter("GlobalFree")) return mem;
  if (!mem) return nullptr;
  Block* b = Find(mem);
  if (!b || b->local) return mem;
  DropData(*b);
  Blocks().erase(mem);
  sim::Release(sim::Res::GlobalBlock, mem);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  if (sim::Enter("GlobalSize")) return 0;
  Block* b = Find(mem);
  return b ? b->size : 0;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  if (sim::Enter("LocalAlloc")) return nullptr;
  return Alloc(flags & ~GMEM_MOVEABLE, bytes, true);
}

HLOCAL LocalFree(HLOCAL mem) {
  if (sim::Enter("LocalFree")) return mem;
  if (!mem) return nullptr;
  Block* b = Find(mem);
  if (!b || !b->local) return mem;
  DropData(*b);
  Blocks().erase(mem);
  sim::Release(sim::Res::LocalBlock, mem);
  return nullptr;
}

namespace sim {
namespace mem {
int LockCount(HGLOBAL mem) {
  Block* b = Find(mem);
  return b ? b->locks : 0;
}
bool IsBlock(HGLOBAL mem) { return Find(mem) != nullptr; }
bool IsMoveable(HGLOBAL mem) {
  Block* b = Find(mem);
  return b && b->moveable;
}
HGLOBAL MakeBlock(UINT flags, const void* data, SIZE_T bytes) {
  HGLOBAL h = Alloc(flags, bytes, false);
  if (data && bytes) std::memcpy(Find(h)->data, data, bytes);
  return h;
}
SIZE_T BytesAfter(const void* p) {
  const unsigned char* at = static_cast<const unsigned char*>(p);
  for (const auto& b : Blocks()) {
    const unsigned char* begin = b.second.data;
    if (begin && at >= begin && at < begin + b.second.size) return static_cast<SIZE_T>(begin + b.second.size - at);
  }
  return static_cast<SIZE_T>(-1);
}

void FailLocks(HGLOBAL mem) {
  if (Block* b = Find(mem)) b->lock_fails = true;
}
}  // namespace mem
}  // namespace sim
