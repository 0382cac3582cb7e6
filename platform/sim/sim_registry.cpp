/*
 * Models a registry in memory as two trees of keys that hold child keys and values, with names
 * matched ignoring ASCII case. The Reg calls turn a handle into a key through a table of open
 * handles, and those that read or change values check the rights recorded at opening. Each Reg
 * call asks sim::Enter first, and a true answer ends it with an error before the trees are
 * touched. The sim::reg functions reach the same trees by root and path, without rights checks. A
 * reset empties the trees and the table; a killed process loses its handles.
 */
#include "platform/sim/control/registry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/ascii.h"
#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"

namespace {

// A handle to a key deleted meanwhile.
constexpr LONG kKeyDeleted = 1018;

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return LessIgnoringAsciiCase(a, b);
  }
};

struct Value {
  DWORD type = REG_NONE;
  std::string bytes;
};

// Children are held by unique_ptr, so a key keeps its address while siblings are added or removed.
// The raw pointers in OpenKey depend on that.
struct Key {
  std::map<std::string, std::unique_ptr<Key>, NoCase> children;
  std::map<std::string, Value, NoCase> values;
  bool is_volatile = false;
  // Rights that a new handle may not ask for. They are tested only when a handle is made, so
  // handles already open keep what they have.
  REGSAM denied = 0;
  // Makes RegCreateKeyExA refuse a missing child directly under this key; Make itself does not
  // look at it.
  bool deny_create = false;
  // Set by RegDeleteKeyA before the key moves to Registry::deleted, so that calls through an older
  // handle can tell.
  bool deleted = false;
};

// What one handle stands for. Several handles may name the same key with different rights. The
// predefined roots have no entry of this kind; Root and Rights answer for them.
struct OpenKey {
  Key* key;
  REGSAM access;
  int process;
};

struct Registry {
  Key hkcu, hklm;
  std::map<HKEY, OpenKey> open;
  // Keys deleted while a handle may still name them (the handle then fails).
  std::vector<std::unique_ptr<Key>> deleted;
};

Registry& R() {
  static Registry r;
  return r;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      R().hkcu = Key();
      R().hklm = Key();
      R().open.clear();
      R().deleted.clear();
    });
    // A killed process's keys are gone with it.
    sim::proc::OnProcessEnd([](int process, bool killed) {
      // Handles of a process that ends normally stay in the table; only a kill drops them.
      if (!killed) return;
      for (auto it = R().open.begin(); it != R().open.end();) {
        if (it->second.process == process)
          it = R().open.erase(it);
        else
          ++it;
      }
    });
  }
} reset_hook;

// Gives null for a handle that is neither a predefined root nor in the table, such as one already
// closed. It does not test the deleted flag; callers do that.
Key* Root(HKEY root) {
  if (root == HKEY_CURRENT_USER) return &R().hkcu;
  if (root == HKEY_LOCAL_MACHINE) return &R().hklm;
  auto it = R().open.find(root);
  return it == R().open.end() ? nullptr : it->second.key;
}

// The rights a handle was opened with; the predefined roots have them all.
REGSAM Rights(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return KEY_ALL_ACCESS;
  auto it = R().open.find(key);
  return it == R().open.end() ? 0 : it->second.access;
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// An empty path gives the starting key itself, and a null start gives null, so the result of Root
// can be passed in unchecked.
Key* Find(Key* from, const std::string& path) {
  Key* k = from;
  for (const std::string& p : Split(path)) {
    if (!k) return nullptr;
    auto it = k->children.find(p);
    k = it == k->children.end() ? nullptr : it->second.get();
  }
  return k;
}

// Walks the path and adds each missing level. The volatile flag goes only to levels made here;
// existing ones keep theirs. The start must not be null, and no rights or deny flags are checked,
// which is left to the caller.
Key* Make(Key* from, const std::string& path, bool is_volatile) {
  Key* k = from;
  for (const std::string& p : Split(path)) {
    auto& slot = k->children[p];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->is_volatile = is_volatile;
    }
    k = slot.get();
  }
  return k;
}

// The one place where handles are entered in the table. The current process is noted so that its
// kill can drop the entry, and the Acquire here is matched by the Release in RegCloseKey.
HKEY Hand(Key* key, REGSAM access, const std::string& what) {
  HKEY h = static_cast<HKEY>(sim::NewHandle());
  R().open[h] = {key, access, sim::proc::Current()};
  sim::Acquire(sim::Res::Key, h, what);
  return h;
}

std::string Str(LPCSTR s) { return s ? std::string(s) : std::string("(null)"); }

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result) {
  std::ostringstream d;
  d << Str(sub_key) << " access=0x" << std::hex << access << " options=" << options;
  if (sim::Enter("RegOpenKeyExA", d.str())) return ERROR_ACCESS_DENIED;
  if (!result) return ERROR_INVALID_PARAMETER;
  Key* from = Root(key);
  if (!from) return ERROR_INVALID_HANDLE;
  if (from->deleted) return kKeyDeleted;
  // A null or empty sub-key reopens the same key, which gives a second handle with its own rights.
  Key* k = Find(from, sub_key ? sub_key : "");
  if (!k) return ERROR_FILE_NOT_FOUND;
  // The mask leaves only the key-specific rights. With KEY_WRITE (0x20006) denied, KEY_READ
  // (0x20019) shares just 0x20000, which is masked off, so reading still opens, while asking for
  // KEY_SET_VALUE (0x0002) is refused.
  if (k->denied & access & 0xFFFF) return ERROR_ACCESS_DENIED;
  *result = Hand(k, access, Str(sub_key));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition) {
  (void)reserved;
  (void)key_class;
  (void)security;
  std::ostringstream d;
  d << Str(sub_key) << " access=0x" << std::hex << access << " options=" << options;
  if (sim::Enter("RegCreateKeyExA", d.str())) return ERROR_ACCESS_DENIED;
  if (!result) return ERROR_INVALID_PARAMETER;
  Key* from = Root(key);
  if (!from) return ERROR_INVALID_HANDLE;
  if (from->deleted) return kKeyDeleted;
  std::string path = sub_key ? sub_key : "";
  Key* k = Find(from, path);
  DWORD disp = REG_OPENED_EXISTING_KEY;
  if (!k) {
    // Creating needs the parent handle's right to; every missing level is
    // created, of the kind asked for; an existing level may forbid it, and a
    // volatile one takes no lasting child.
    if (!(Rights(key) & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    const bool is_volatile = (options & REG_OPTION_VOLATILE) != 0;
    Key* walk = from;
    // Finds the deepest existing level, since only its flags matter: for A\B\C with just A
    // present, A is tested, and B and C are then made of one kind. Testing before Make means a
    // refused call leaves no half-made path behind.
    for (const std::string& p : Split(path)) {
      auto it = walk->children.find(p);
      if (it == walk->children.end()) {
        if (walk->deny_create) return ERROR_ACCESS_DENIED;
        if (walk->is_volatile && !is_volatile) return ERROR_CHILD_MUST_BE_VOLATILE;
        break;
      }
      walk = it->second.get();
    }
    k = Make(from, path, is_volatile);
    disp = REG_CREATED_NEW_KEY;
  }
  // This can refuse only a key that existed before, because a new one starts with nothing denied.
  if (k->denied & access & 0xFFFF) return ERROR_ACCESS_DENIED;
  if (disposition) *disposition = disp;
  *result = Hand(k, access, Str(sub_key));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  (void)reserved;
  std::ostringstream d;
  d << Str(name) << (data ? " with buffer" : " size only");
  if (sim::Enter("RegQueryValueExA", d.str())) return ERROR_ACCESS_DENIED;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  if (!(it->second.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Key* k = it->second.key;
  if (k->deleted) return kKeyDeleted;
  // A null name means the unnamed value, which is kept under the empty string.
  auto v = k->values.find(name ? name : "");
  if (v == k->values.end()) return ERROR_FILE_NOT_FOUND;
  // Set before the size test, so a caller told ERROR_MORE_DATA still learns the type.
  if (type) *type = v->second.type;
  const std::string& bytes = v->second.bytes;
  DWORD need = static_cast<DWORD>(bytes.size());
  if (data) {
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < need) {
      *size = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), need);
    // A text kept without its zero gets one after it when there is room,
    // not counted in the size.
    if (IsText(v->second.type) && need > 0 && bytes[need - 1] != 0 && *size > need) data[need] = 0;
  }
  // Without a buffer this is how the caller learns the needed size. With one, it is the number of
  // stored bytes copied, as the extra zero is not included.
  if (size) *size = need;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
  (void)reserved;
  std::ostringstream d;
  d << Str(name) << " type=" << type << " size=" << size;
  if (sim::Enter("RegSetValueExA", d.str())) return ERROR_ACCESS_DENIED;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  if (!(it->second.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (it->second.key->deleted) return kKeyDeleted;
  // Adds the value if it is new. All checks that can fail come before this, so a refused call does
  // not leave an empty value behind.
  Value& v = it->second.key->values[name ? name : ""];
  // A text whose size leaves out the zero that follows it gets it counted.
  if (IsText(type) && data && size > 0 && data[size - 1] != 0 && data[size] == 0) ++size;
  v.type = type;
  // The length is given explicitly, so zeros inside the data are kept. Null data stores an empty
  // value, whatever size says.
  v.bytes.assign(reinterpret_cast<const char*>(data), data ? size : 0);
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  if (sim::Enter("RegDeleteValueA", Str(name))) return ERROR_ACCESS_DENIED;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  if (it->second.key->deleted) return kKeyDeleted;
  if (!(it->second.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return it->second.key->values.erase(name ? name : "") ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
  if (sim::Enter("RegDeleteKeyA", Str(sub_key))) return ERROR_ACCESS_DENIED;
  Key* from = Root(key);
  if (!from || from->deleted) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts = Split(sub_key ? sub_key : "");
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  const std::string leaf = parts.back();
  parts.pop_back();
  Key* parent = from;
  for (const std::string& p : parts) {
    auto it = parent->children.find(p);
    if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
    parent = it->second.get();
  }
  auto it = parent->children.find(leaf);
  if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
  // As on the NT family: a key with sub-keys is not deleted.
  if (!it->second->children.empty()) return ERROR_ACCESS_DENIED;
  // The key is marked and parked, not destroyed, because open handles may still hold its address.
  // The flag makes calls through them fail, and the memory is freed at the reset.
  it->second->deleted = true;
  R().deleted.push_back(std::move(it->second));
  parent->children.erase(it);
  return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD data_size) {
  (void)reserved;
  std::ostringstream d;
  d << "index=" << index;
  if (sim::Enter("RegEnumValueA", d.str())) return ERROR_ACCESS_DENIED;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  if (!(it->second.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Key* k = it->second.key;
  if (k->deleted) return kKeyDeleted;
  if (!name || !name_size) return ERROR_INVALID_PARAMETER;
  if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  auto v = k->values.begin();
  // Items come in the map's order, by name ignoring case. Adding or removing a value shifts the
  // indexes after it, so a loop that deletes as it goes must allow for that.
  std::advance(v, index);
  // The name with its zero must fit; the size then counts the name without it.
  if (*name_size <= v->first.size()) return ERROR_MORE_DATA;
  // A value named Path needs a name_size of at least 5 and hands back 4.
  std::memcpy(name, v->first.c_str(), v->first.size() + 1);
  *name_size = static_cast<DWORD>(v->first.size());
  if (type) *type = v->second.type;
  const DWORD need = static_cast<DWORD>(v->second.bytes.size());
  if (data) {
    if (!data_size) return ERROR_INVALID_PARAMETER;
    if (*data_size < need) {
      *data_size = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, v->second.bytes.data(), need);
  }
  if (data_size) *data_size = need;
  return ERROR_SUCCESS;
}

// Only checks the handle: the tree lives in memory, so there is nothing to write out.
LONG RegFlushKey(HKEY key) {
  if (sim::Enter("RegFlushKey")) return ERROR_ACCESS_DENIED;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  if (it->second.key->deleted) return kKeyDeleted;
  return ERROR_SUCCESS;
}

// Does not test the deleted flag, so a handle to a deleted key can still be closed. When
// sim::Enter fails the call, the handle stays open.
LONG RegCloseKey(HKEY key) {
  if (sim::Enter("RegCloseKey")) return ERROR_INVALID_HANDLE;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  R().open.erase(it);
  sim::Release(sim::Res::Key, key);
  return ERROR_SUCCESS;
}

namespace sim {
namespace reg {

void CreateKey(HKEY root, const std::string& path, bool is_volatile) {
  Make(Root(root), path, is_volatile);
}
bool KeyExists(HKEY root, const std::string& path) { return Find(Root(root), path) != nullptr; }
bool IsVolatile(HKEY root, const std::string& path) {
  Key* k = Find(Root(root), path);
  return k && k->is_volatile;
}
void DeleteKey(HKEY root, const std::string& path) {
  std::vector<std::string> parts = Split(path);
  if (parts.empty()) return;
  std::string leaf = parts.back();
  parts.pop_back();
  // Rebuilds the path without its last part. For a top-level key this stays empty, and Find then
  // gives the root itself.
  std::string parent;
  for (const std::string& p : parts) parent += p + "\\";
  if (Key* k = Find(Root(root), parent)) k->children.erase(leaf);
}
// Creates the key if needed and replaces any earlier mask, so a mask of 0 lifts the denial.
void DenyAccess(HKEY root, const std::string& path, REGSAM denied) {
  Make(Root(root), path, false)->denied = denied;
}
void DenyCreate(HKEY root, const std::string& path) { Make(Root(root), path, false)->deny_create = true; }
// Creates the key and the value as needed. The bytes are stored exactly as given, without the zero
// handling of RegSetValueExA.
void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes) {
  Value& v = Make(Root(root), path, false)->values[name];
  v.type = type;
  v.bytes = bytes;
}
// The closing zero is stored and counted: ab becomes 3 bytes.
void SetText(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
  SetValue(root, path, name, REG_SZ, text + std::string(1, '\0'));
}
bool HasValue(HKEY root, const std::string& path, const std::string& name) {
  Key* k = Find(Root(root), path);
  return k && k->values.count(name);
}
void DeleteValue(HKEY root, const std::string& path, const std::string& name) {
  if (Key* k = Find(Root(root), path)) k->values.erase(name);
}
// REG_NONE also stands for a missing key or value; HasValue tells these from a stored REG_NONE.
DWORD ValueType(HKEY root, const std::string& path, const std::string& name) {
  Key* k = Find(Root(root), path);
  if (!k) return REG_NONE;
  auto it = k->values.find(name);
  return it == k->values.end() ? REG_NONE : it->second.type;
}
// A missing value and an empty one both give an empty string; HasValue tells them apart.
std::string ValueBytes(HKEY root, const std::string& path, const std::string& name) {
  Key* k = Find(Root(root), path);
  if (!k) return std::string();
  auto it = k->values.find(name);
  return it == k->values.end() ? std::string() : it->second.bytes;
}
std::vector<std::string> ValueNames(HKEY root, const std::string& path) {
  std::vector<std::string> out;
  if (Key* k = Find(Root(root), path))
    for (const auto& v : k->values) out.push_back(v.first);
  return out;
}

}  // namespace reg
}  // namespace sim
