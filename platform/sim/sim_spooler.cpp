/*
 * Answers the Win32 printer calls from a table of printers and open handles held in memory. The A
 * and W entry points of a call share one template; AnsiForm and WideForm supply the record types
 * and conversions for those that return or take records. Texts and parsed device modes are kept in
 * the wide form and converted on the way in and out. A handle leads to a printer name, which is
 * looked up again on each call, so a printer must be opened first. The functions in sim::spool let
 * a test build, change and inspect the same table.
 */
#include "platform/sim/control/spooler.h"
#include "platform/sim/control/memory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/security.h"
#include "platform/sim/control/system.h"
#include "platform/sim/control/text.h"

namespace {

using Wide = std::u16string;
using sim::text::SameIgnoringCase;

struct Job {
  DWORD id;
  Wide owner;
  Wide document;
  DWORD status;
};

// A device mode as the spooler keeps it: the public part in the wide
// layout, at its full length, and the driver's private bytes after it.
struct Mode {
  // Its dmSize and dmDriverExtra are not relied on when bytes go out: AnsiBytes and WideBytes
  // write both again from the lengths they really use.
  DEVMODEW pub;
  std::string extra;
};

struct Texts {
  Wide share, port, driver, comment, location, sep_file, print_processor, datatype, parameters;
};

// AddPrinter fills the name, texts and global mode from `wanted`; after that they change on their
// own through SetPrinter and the test controls, while `wanted` goes on describing what the driver
// supports and how the calls behave.
struct Printer {
  sim::spool::PrinterSpec wanted;
  Wide name;
  Mode global;
  // The device mode the spooler keeps, byte for byte in the ANSI layout,
  // when another program stored one that is not the driver's own (shorter,
  // or with a driver part that runs past its end); empty: `global`.
  std::string stored;
  std::map<std::string, Mode> per_user;  // by the user's SID
  Texts texts;
  std::function<bool(const DEVMODEA&)> check;
  // Makes SetPrinter fail with ERROR_ACCESS_DENIED at every level it knows, for an elevated caller
  // too.
  bool deny_set = false;
  bool security_rewritten = false;
  bool devmode_last = false;
  std::vector<Job> jobs;
};

struct Handle {
  // Kept as a name and not as a pointer: adding a printer can make the vector move its elements,
  // which would leave a stored Printer* dangling.
  Wide printer;
  int process;
  ACCESS_MASK access;
};

struct Spooler {
  std::vector<Printer> printers;
  std::map<HANDLE, Handle> open;
  DWORD next_job = 1;
};

// The function-local static is built on first use, so the table exists whichever static
// initializer reaches it first.
Spooler& S() {
  static Spooler s;
  return s;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { S() = Spooler(); });
    // A killed process's printer handles are gone with it.
    sim::proc::OnProcessEnd([](int process, bool killed) {
      if (!killed) return;
      // erase hands back the next iterator, so the loop advances by itself only when it keeps an
      // entry; advancing an erased iterator would be undefined.
      for (auto it = S().open.begin(); it != S().open.end();) {
        if (it->second.process == process)
          it = S().open.erase(it);
        else
          ++it;
      }
    });
  }
} reset_hook;

// Printer names match without regard to case. The pointer is good only until the table next
// changes, so callers look it up afresh and don't keep it.
Printer* Find(const Wide& name) {
  for (Printer& p : S().printers)
    if (SameIgnoringCase(p.name, name)) return &p;
  return nullptr;
}

Handle* HandleOf(HANDLE h) {
  auto it = S().open.find(h);
  return it == S().open.end() ? nullptr : &it->second;
}

// Null stands both for an unknown or closed handle and for a name that is no longer in the table;
// callers report either as ERROR_INVALID_HANDLE.
Printer* FromHandle(HANDLE h) {
  Handle* handle = HandleOf(h);
  return handle ? Find(handle->printer) : nullptr;
}

// --- device modes in the two layouts ---

// The ANSI layout's size of a public part of `w` bytes in the wide layout,
// and back: the two names are twice as long in the wide one.
constexpr size_t kNameA = offsetof(DEVMODEA, dmSpecVersion);                    // 32
constexpr size_t kFormA = offsetof(DEVMODEA, dmFormName);                        // 70
constexpr size_t kAfterFormA = offsetof(DEVMODEA, dmLogPixels);                  // 102
// Each name passed adds 32 bytes, and a size that ends inside the form name grows by two bytes for
// each one past 70. So 52 becomes 84, 100 becomes 70 + 32 + 2 * 30 = 162, and the full 156 becomes
// 220.
WORD WideSize(WORD a) {
  if (a <= kFormA) return static_cast<WORD>(a + kNameA);
  if (a <= kAfterFormA) return static_cast<WORD>(kFormA + kNameA + 2 * (a - kFormA));
  return static_cast<WORD>(a + 2 * kNameA);
}

// The shortest public part a device mode can have: up to dmFields and the
// members of the first layout after it.
constexpr WORD kSmallestDevMode = offsetof(DEVMODEA, dmFields) + sizeof(DWORD) + 4 * sizeof(short);

template <size_t N>
void NameToWide(const BYTE (&from)[N], WCHAR (&to)[N]) {
  // The name may fill its array with no terminator, so the length is bounded by N before a string
  // is made of it.
  const size_t n = strnlen(reinterpret_cast<const char*>(from), N);
  const Wide w = sim::text::FromAnsi(std::string(reinterpret_cast<const char*>(from), n));
  // Clearing first pads a short name with zeros. A name of N characters or more is cut at N and
  // then has no terminator, which the readers here allow for.
  std::memset(to, 0, sizeof to);
  std::memcpy(to, w.data(), std::min(w.size(), N) * sizeof(WCHAR));
}

template <size_t N>
void NameToAnsi(const WCHAR (&from)[N], BYTE (&to)[N]) {
  size_t n = 0;
  while (n < N && from[n]) ++n;
  // The text can change length in the code page, so the copy below is bounded by the converted
  // size and not by n.
  const std::string a = sim::text::ToAnsi(Wide(from, n));
  std::memset(to, 0, sizeof to);
  std::memcpy(to, a.data(), std::min(a.size(), N));
}

// The members between the names and after them are the same in both layouts.
template <typename To, typename From>
void CopyMembers(const From& f, To& t) {
  // Copied member by member because the wider names shift the offsets; one memcpy across the
  // structures would put values in the wrong members. dmSize comes over in the source's units, so
  // ToWide and ToAnsi set it again afterwards.
  t.dmSpecVersion = f.dmSpecVersion;
  t.dmDriverVersion = f.dmDriverVersion;
  t.dmSize = f.dmSize;
  t.dmDriverExtra = f.dmDriverExtra;
  t.dmFields = f.dmFields;
  t.dmOrientation = f.dmOrientation;
  t.dmPaperSize = f.dmPaperSize;
  t.dmPaperLength = f.dmPaperLength;
  t.dmPaperWidth = f.dmPaperWidth;
  t.dmScale = f.dmScale;
  t.dmCopies = f.dmCopies;
  t.dmDefaultSource = f.dmDefaultSource;
  t.dmPrintQuality = f.dmPrintQuality;
  t.dmColor = f.dmColor;
  t.dmDuplex = f.dmDuplex;
  t.dmYResolution = f.dmYResolution;
  t.dmTTOption = f.dmTTOption;
  t.dmCollate = f.dmCollate;
  t.dmLogPixels = f.dmLogPixels;
  t.dmBitsPerPel = f.dmBitsPerPel;
  t.dmPelsWidth = f.dmPelsWidth;
  t.dmPelsHeight = f.dmPelsHeight;
  t.dmDisplayFlags = f.dmDisplayFlags;
  t.dmDisplayFrequency = f.dmDisplayFrequency;
  t.dmICMMethod = f.dmICMMethod;
  t.dmICMIntent = f.dmICMIntent;
  t.dmMediaType = f.dmMediaType;
  t.dmDitherType = f.dmDitherType;
  t.dmReserved1 = f.dmReserved1;
  t.dmReserved2 = f.dmReserved2;
  t.dmPanningWidth = f.dmPanningWidth;
  t.dmPanningHeight = f.dmPanningHeight;
}

DEVMODEW ToWide(const DEVMODEA& a) {
  DEVMODEW w;
  std::memset(&w, 0, sizeof w);
  CopyMembers(a, w);
  NameToWide(a.dmDeviceName, w.dmDeviceName);
  NameToWide(a.dmFormName, w.dmFormName);
  // Must follow CopyMembers, which has just copied the ANSI size. A short mode stays short in its
  // new layout: 100 becomes 162.
  w.dmSize = WideSize(a.dmSize);
  return w;
}

DEVMODEA ToAnsi(const DEVMODEW& w) {
  DEVMODEA a;
  std::memset(&a, 0, sizeof a);
  CopyMembers(w, a);
  NameToAnsi(w.dmDeviceName, a.dmDeviceName);
  NameToAnsi(w.dmFormName, a.dmFormName);
  // Here the full size is stated whatever the wide mode said; a caller that wants a shorter public
  // part sets dmSize afterwards, as AnsiBytes does.
  a.dmSize = sizeof(DEVMODEA);
  return a;
}

// A device mode a caller handed in, at its whole length as its own members
// say (the driver part included); members past its public part are not there.
Mode ModeFromAnsi(const DEVMODEA* in) {
  // The caller's bytes are copied as one block before they are split. WholeAnsi must have accepted
  // the pointer first, since this reads as far as dmSize and dmDriverExtra say and the copy below
  // relies on dmSize fitting a DEVMODEA.
  const std::string whole(reinterpret_cast<const char*>(in), static_cast<size_t>(in->dmSize) + in->dmDriverExtra);
  DEVMODEA given;
  std::memset(&given, 0, sizeof given);
  std::memcpy(&given, whole.data(), in->dmSize);
  // With dmSize 100 and dmDriverExtra 20, bytes 0 to 99 give the public part, whose later members
  // stay zero, and bytes 100 to 119 become the driver's part.
  Mode m{ToWide(given), whole.substr(in->dmSize)};
  m.pub.dmSize = sizeof(DEVMODEW);
  return m;
}

Mode ModeFromWide(const DEVMODEW* in) {
  const std::string whole(reinterpret_cast<const char*>(in), static_cast<size_t>(in->dmSize) + in->dmDriverExtra);
  Mode m;
  // Members past the caller's dmSize stay zero, and the stored size then becomes the full one, so
  // a short mode is kept as a full one with empty trailing members. WholeWide must have passed
  // first.
  std::memset(&m.pub, 0, sizeof m.pub);
  std::memcpy(&m.pub, whole.data(), in->dmSize);
  m.pub.dmSize = sizeof(DEVMODEW);
  m.extra = whole.substr(in->dmSize);
  return m;
}

// The spooler and the driver read a caller's device mode as far as its own
// members say: one that claims more than the caller's block holds would be
// read past that block's end (on Windows a crash, or another's bytes taken
// for the driver's), a fault of the caller.
template <typename DevMode>
void CheckClaim(const DevMode* in) {
  // Added as SIZE_T, because the sum of two WORDs can exceed 65535 and would wrap in a WORD.
  const SIZE_T claimed = static_cast<SIZE_T>(in->dmSize) + in->dmDriverExtra;
  const SIZE_T held = sim::mem::BytesAfter(in);
  if (claimed > held)
    sim::Fault("a device mode that claims " + std::to_string(claimed) + " bytes where its block holds " +
               std::to_string(held));
}

bool WholeAnsi(const DEVMODEA* in) {
  // The null and range tests come before CheckClaim, which reads the sizes through the pointer. A
  // size out of range is an ordinary refusal that the callers turn into ERROR_INVALID_PARAMETER,
  // while an overlong claim goes to sim::Fault.
  if (!in || in->dmSize < kSmallestDevMode || in->dmSize > sizeof(DEVMODEA)) return false;
  CheckClaim(in);
  return true;
}
bool WholeWide(const DEVMODEW* in) {
  // The lower limit is the ANSI one carried over to the wide layout: 52 bytes there are 84 here.
  if (!in || in->dmSize < WideSize(kSmallestDevMode) || in->dmSize > sizeof(DEVMODEW)) return false;
  CheckClaim(in);
  return true;
}

// The bytes a caller gets: the public part (cut to `public_size` bytes of
// its layout, dmSize saying so) and the driver's bytes right after.
std::string AnsiBytes(const Mode& m, WORD public_size = sizeof(DEVMODEA)) {
  DEVMODEA a = ToAnsi(m.pub);
  // public_size may be at most sizeof(DEVMODEA), since that many bytes are read from the local
  // structure. Both sizes are written before the bytes are taken, so the result describes itself
  // and can be handed in again.
  a.dmSize = public_size;
  a.dmDriverExtra = static_cast<WORD>(m.extra.size());
  return std::string(reinterpret_cast<const char*>(&a), public_size) + m.extra;
}
std::string WideBytes(const Mode& m, WORD public_size = sizeof(DEVMODEW)) {
  DEVMODEW w = m.pub;
  // The copy lets the sizes be changed for this caller without touching the mode the spooler
  // keeps.
  w.dmSize = public_size;
  w.dmDriverExtra = static_cast<WORD>(m.extra.size());
  return std::string(reinterpret_cast<const char*>(&w), public_size) + m.extra;
}

// Bytes another program stored in the ANSI layout, as the wide functions
// give them: the public part they hold converted, the rest as it is.
std::string StoredAsWide(const std::string& stored) {
  DEVMODEA a;
  std::memset(&a, 0, sizeof a);
  const size_t have = stored.size() < sizeof a ? stored.size() : sizeof a;
  std::memcpy(&a, stored.data(), have);
  // The public part ends where dmSize says, or where the bytes run out if that is sooner; a dmSize
  // of 0 means all there is. For 100 stored bytes that claim 156, public_size is 100 and
  // wide_public 162.
  const WORD public_size = static_cast<WORD>(std::min<size_t>(a.dmSize ? a.dmSize : have, have));
  DEVMODEW w = ToWide(a);
  const WORD wide_public = WideSize(public_size);
  // The claim is converted apart from the length really given: in that example dmSize says 220
  // while 162 bytes follow, so a mode that claims more than it holds still does so in the wide
  // form.
  w.dmSize = WideSize(a.dmSize);
  return std::string(reinterpret_cast<const char*>(&w), wide_public) + stored.substr(public_size);
}

// Whose own device mode a call is about: the current process's user.
std::string User() { return sim::users::CurrentSid(); }

// The device mode the current user's programs print with: the user's own
// where there is one, else the global one.
Mode& UsersMode(Printer& p) {
  // Returns a reference into the printer, so an edit through it changes the user's own mode if
  // there is one and otherwise the global mode, which other users share.
  auto it = p.per_user.find(User());
  return it != p.per_user.end() ? it->second : p.global;
}
bool HasOwnMode(const Printer& p) { return p.per_user.count(User()) != 0; }

// The driver's public part, no longer than the full layout.
WORD PublicSize(const Printer& p) {
  // The cap keeps AnsiBytes and WideBytes from reading past their local structure when a test asks
  // for a longer public part.
  return p.wanted.public_size < sizeof(DEVMODEA) ? p.wanted.public_size : WORD(sizeof(DEVMODEA));
}

bool PaperAccepted(const Printer& p, short code) {
  // A printer without a paper list takes the codes 1 to 118; a list replaces that range entirely,
  // so a code from it that is not listed is then refused.
  if (p.wanted.papers.empty()) return code >= 1 && code <= 118;
  return std::find(p.wanted.papers.begin(), p.wanted.papers.end(), code) != p.wanted.papers.end();
}

// Levels 8 and 9 came with Windows 2000.
bool KnowsUserLevels() {
  return sim::sys::PlatformId() == VER_PLATFORM_WIN32_NT && sim::sys::MajorVersion() >= 5;
}

// --- texts in the two forms ---

std::string Str(LPCSTR s) { return s ? std::string(s) : std::string(); }
std::string Str(LPCWSTR s) { return s ? sim::text::ToAnsi(s) : std::string(); }
Wide WideOf(LPCSTR s) { return sim::text::FromAnsi(s ? s : ""); }
Wide WideOf(LPCWSTR s) { return sim::text::Of(s); }

// The layout of one form: its character, its records and its device mode.
struct AnsiForm {
  using Char = char;
  using Info2 = PRINTER_INFO_2A;
  using Info8 = PRINTER_INFO_8A;
  using Job1 = JOB_INFO_1A;
  using DevMode = DEVMODEA;
  static std::string Text(const Wide& w) { return sim::text::ToAnsi(w); }
  static std::string Bytes(const Mode& m) { return AnsiBytes(m); }
  // Stored bytes are in the ANSI layout already and go out unchanged, even where their sizes don't
  // agree with their length.
  static std::string Stored(const std::string& stored) { return stored; }
  static bool Whole(const DEVMODEA* in) { return WholeAnsi(in); }
  static Mode FromCaller(const DEVMODEA* in) { return ModeFromAnsi(in); }
};
struct WideForm {
  using Char = WCHAR;
  using Info2 = PRINTER_INFO_2W;
  using Info8 = PRINTER_INFO_8W;
  using Job1 = JOB_INFO_1W;
  using DevMode = DEVMODEW;
  static Wide Text(const Wide& w) { return w; }
  static std::string Bytes(const Mode& m) { return WideBytes(m); }
  static std::string Stored(const std::string& stored) { return StoredAsWide(stored); }
  static bool Whole(const DEVMODEW* in) { return WholeWide(in); }
  static Mode FromCaller(const DEVMODEW* in) { return ModeFromWide(in); }
};

// Lays strings and device modes out after a fixed part in a caller's buffer.
template <typename Char>
class Packer {
 public:
  // `offset` is the size of the fixed part. Nothing here checks the end of the buffer, so the
  // caller must have counted the same texts and modes, and compared the total with the buffer's
  // size, before the first Put or Raw.
  Packer(LPBYTE base, DWORD offset) : base_(base), at_(offset) {}
  Char* Put(const std::basic_string<Char>& s, bool null_when_empty = false) {
    if (null_when_empty && s.empty()) return nullptr;
    Char* p = reinterpret_cast<Char*>(base_ + at_);
    std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(Char));
    // The terminator is counted too, so the next text starts right after it.
    at_ += static_cast<DWORD>((s.size() + 1) * sizeof(Char));
    return p;
  }
  LPBYTE Raw(const std::string& data) {
    // Rounds the offset up to a multiple of 8, which can skip up to 7 bytes: 13 becomes 16 and 16
    // stays. The size computed beforehand must have room for that gap.
    at_ = Aligned(at_);
    LPBYTE p = base_ + at_;
    std::memcpy(p, data.data(), data.size());
    at_ += static_cast<DWORD>(data.size());
    return p;
  }
  // Device modes are kept aligned.
  static DWORD Aligned(DWORD at) { return (at + 7) & ~7u; }

 private:
  LPBYTE base_;
  DWORD at_;
};

template <typename Char>
DWORD TextBytes(const std::basic_string<Char>& s) {
  // Must count exactly what Put writes: "RAW" takes 4 bytes in ANSI and 8 in the wide form.
  return static_cast<DWORD>((s.size() + 1) * sizeof(Char));
}

// The device mode a level gives, as the form gives it; empty for none.
template <typename Form>
bool LevelMode(const Printer& p, DWORD level, std::string* bytes) {
  // The level decides whose mode is given: 9 only the user's own, 8 the global one, and 2 the
  // user's own if there is one, else the global one. Where the global one is due, bytes another
  // program stored take its place.
  const bool own = HasOwnMode(p);
  if (level == 9) {
    if (!own) return false;
    *bytes = Form::Bytes(p.per_user.at(User()));
    return true;
  }
  if (level == 2 && own) {
    *bytes = Form::Bytes(p.per_user.at(User()));
    return true;
  }
  *bytes = p.stored.empty() ? Form::Bytes(p.global) : Form::Stored(p.stored);
  return true;
}

template <typename Form>
BOOL GetLevel(const char* function, HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  using Char = typename Form::Char;
  using String = std::basic_string<Char>;
  std::ostringstream d;
  d << "level=" << level << " size=" << size;
  if (sim::Enter(function, d.str())) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Printer* p = FromHandle(printer);
  if (!p) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2 && !((level == 8 || level == 9) && KnowsUserLevels())) {
    sim::SetError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // This comes after the handle and level tests, so a call with several mistakes reports the
  // handle first, then the level, then the null pointer.
  if (!needed) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string dm;
  // Level 2 can be made to carry no device mode through info_has_devmode. At level 9 a user
  // without a mode of their own still gets success, with a null pDevMode.
  const bool has_dm = LevelMode<Form>(*p, level, &dm) && (level != 2 || p->wanted.info_has_devmode);
  if (level == 8 || level == 9) {
    // Rounded as Raw will round it, so the size reported is exactly the size written: a record of
    // 4 bytes puts the mode at offset 8, as does one of 8.
    const DWORD bytes = Packer<Char>::Aligned(sizeof(typename Form::Info8)) + static_cast<DWORD>(dm.size());
    *needed = has_dm ? bytes : static_cast<DWORD>(sizeof(typename Form::Info8));
    // *needed is set before this test, so a first call with no buffer fails but learns the size
    // for the second.
    if (!buffer || size < *needed) {
      sim::SetError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memset(buffer, 0, *needed);
    auto* info = reinterpret_cast<typename Form::Info8*>(buffer);
    Packer<Char> pk(buffer, sizeof(typename Form::Info8));
    info->pDevMode = has_dm ? reinterpret_cast<typename Form::DevMode*>(pk.Raw(dm)) : nullptr;
    return TRUE;
  }
  // The fixed part, the device mode as the spooler keeps it, and every text
  // with its zero: the texts after the device mode (with room to align it),
  // or, laid out the other way, the device mode last, ending the block.
  const Texts& t = p->texts;
  // Converted once and used both for the count and for the copying below, so the two can't
  // disagree. The order matters, as the Put calls pick the texts by index.
  const std::vector<String> texts = {Form::Text(p->name),     Form::Text(t.share),   Form::Text(t.port),
                                     Form::Text(t.driver),    Form::Text(t.comment), Form::Text(t.location),
                                     Form::Text(t.sep_file),  Form::Text(t.print_processor),
                                     Form::Text(t.datatype),  Form::Text(t.parameters)};
  DWORD text_bytes = 0;
  for (const String& text : texts) text_bytes += TextBytes(text);
  const DWORD dm_bytes = has_dm ? static_cast<DWORD>(dm.size()) : 0;
  // With the texts first, their total is known and the mode's offset can be rounded exactly. With
  // the mode first, 8 spare bytes cover the gap of at most 7 that Raw may leave.
  const DWORD bytes = p->devmode_last
                          ? Packer<Char>::Aligned(sizeof(typename Form::Info2) + text_bytes) + dm_bytes
                          : sizeof(typename Form::Info2) + 8 + dm_bytes + text_bytes;
  *needed = bytes;
  if (!buffer || size < bytes) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Clears the members not set below, and leaves pDevMode null when there is no device mode to
  // give.
  std::memset(buffer, 0, bytes);
  auto* info = reinterpret_cast<typename Form::Info2*>(buffer);
  Packer<Char> pk(buffer, sizeof(typename Form::Info2));
  auto put_mode = [&] {
    if (has_dm) info->pDevMode = reinterpret_cast<typename Form::DevMode*>(pk.Raw(dm));
  };
  // The packer only moves forward, so the moment of this call decides where the mode lies: before
  // the texts here, after them at the second call.
  if (!p->devmode_last) put_mode();
  info->pPrinterName = pk.Put(texts[0]);
  info->pShareName = pk.Put(texts[1]);
  // An empty port or driver name is given as a null pointer, while the other texts are given as
  // empty strings. Its terminator is still in the count, which leaves a little room unused.
  info->pPortName = pk.Put(texts[2], true);
  info->pDriverName = pk.Put(texts[3], true);
  info->pComment = pk.Put(texts[4]);
  info->pLocation = pk.Put(texts[5]);
  info->pSepFile = pk.Put(texts[6]);
  info->pPrintProcessor = pk.Put(texts[7]);
  info->pDatatype = pk.Put(texts[8]);
  info->pParameters = pk.Put(texts[9]);
  if (p->devmode_last) put_mode();
  // A printer's security: a marker the library must not hand back.
  static int security_marker;
  // A static address outside the caller's buffer, so the pointer is not null but refers to no real
  // descriptor.
  info->pSecurityDescriptor = &security_marker;
  info->Attributes = p->wanted.attributes;
  info->cJobs = static_cast<DWORD>(p->jobs.size());
  return TRUE;
}

template <typename Form>
BOOL SetLevel(const char* function, HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) {
  std::ostringstream d;
  d << "level=" << level << " command=" << command;
  if (sim::Enter(function, d.str())) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Printer* p = FromHandle(printer);
  if (!p) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2 && !((level == 8 || level == 9) && KnowsUserLevels())) {
    sim::SetError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // A null buffer is refused before the record is read; the command must be 0, as pausing,
  // resuming and purging are not simulated.
  if (!buffer || command != 0) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The printer's global defaults are its administrator's.
  if (level != 9 && !sim::Elevated()) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Tested after the rights, and at level 9 too, where no elevation is asked for.
  if (p->deny_set) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (level == 8 || level == 9) {
    const auto* info = reinterpret_cast<const typename Form::Info8*>(buffer);
    if (!info->pDevMode) {
      // No device mode: the user's own goes (the global one then applies to
      // the user again); the global one cannot go.
      if (level == 8) {
        sim::SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      // Erasing a mode that isn't there does nothing, so clearing twice succeeds both times.
      p->per_user.erase(User());
      return TRUE;
    }
    if (!Form::Whole(info->pDevMode)) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Whole has to come first: FromCaller trusts the sizes inside the device mode when it copies.
    // The result is the spooler's own copy, so the caller may free the buffer afterwards.
    const Mode m = Form::FromCaller(info->pDevMode);
    if (level == 9) {
      p->per_user[User()] = m;
    } else {
      p->global = m;
      // Stored bytes take precedence over `global` when read, so leaving them would hide the mode
      // just set.
      p->stored.clear();
    }
    return TRUE;
  }
  auto* info = reinterpret_cast<typename Form::Info2*>(buffer);
  // A null device mode at level 2 is no error: the modes stay as they are and only the texts and
  // the security mark change.
  if (info->pDevMode) {
    if (!Form::Whole(info->pDevMode)) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const Mode m = Form::FromCaller(info->pDevMode);
    p->global = m;
    p->stored.clear();
    // Level 2 reads give the user's own mode when there is one, so it is updated as well;
    // otherwise a program would set a mode and read back the old one. A user without one goes on
    // using the global mode.
    if (HasOwnMode(*p)) p->per_user[User()] = m;
  }
  // Every text of the record is stored as given (a missing one as empty).
  Texts& t = p->texts;
  // A caller that wants to change one text must read the record first and hand all of them back,
  // since a null pointer empties the text. The printer's name is not read, so this call cannot
  // rename it.
  t.share = WideOf(info->pShareName);
  t.comment = WideOf(info->pComment);
  t.location = WideOf(info->pLocation);
  t.sep_file = WideOf(info->pSepFile);
  t.print_processor = WideOf(info->pPrintProcessor);
  t.datatype = WideOf(info->pDatatype);
  t.parameters = WideOf(info->pParameters);
  t.port = WideOf(info->pPortName);
  t.driver = WideOf(info->pDriverName);
  // Tells of the latest level 2 call alone: a later one with a null descriptor sets it back to
  // false.
  p->security_rewritten = info->pSecurityDescriptor != nullptr;
  return TRUE;
}

template <typename Char, typename Defaults>
BOOL Open(const char* function, const Char* name, LPHANDLE printer, Defaults* defaults) {
  const Wide n = WideOf(name);
  std::ostringstream d;
  d << sim::text::ToAnsi(n) << (defaults ? " defaults" : " no-defaults");
  if (sim::Enter(function, d.str())) {
    sim::SetError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  if (!printer) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An unknown name and a printer closed to opening both set the handle to null but give different
  // errors, so a caller can tell a missing printer from a refused one.
  Printer* p = Find(n);
  if (!p || !p->wanted.can_open) {
    *printer = nullptr;
    sim::SetError(p ? ERROR_ACCESS_DENIED : ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // No defaults, or a DesiredAccess of 0, ask for plain use, which needs no elevation.
  ACCESS_MASK access = defaults && defaults->DesiredAccess ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
  // The generic rights are widened before the test below. PRINTER_ALL_ACCESS includes
  // PRINTER_ACCESS_ADMINISTER, so a caller that is not elevated is refused for GENERIC_WRITE as
  // well.
  if (access & (GENERIC_ALL | GENERIC_WRITE)) access |= PRINTER_ALL_ACCESS;
  // Administering the printer (or its security, or deleting it) is its
  // administrator's.
  if (!sim::Elevated() && (access & (PRINTER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER))) {
    *printer = nullptr;
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  HANDLE h = sim::NewHandle();
  // Takes the printer's own spelling of the name, not the caller's. The process is noted so that
  // its handles can be dropped if it is killed.
  S().open[h] = Handle{p->name, sim::proc::Current(), access};
  // Counts the handle as held until ClosePrinter releases it under the same kind and value.
  sim::Acquire(sim::Res::Printer, h, sim::text::ToAnsi(p->name));
  *printer = h;
  return TRUE;
}

// The driver's merge, in the wide layout: the members an input flags that
// the driver supports, checked; false when the driver refuses them.
bool Merge(const Printer& p, const Mode& in, DEVMODEW* result) {
  const DEVMODEW& given = in.pub;
  // Members the driver doesn't support are passed over without an error. An input flagging 0x101
  // (orientation and copies) against a driver with 0x3 (orientation and paper size) leaves 0x1, so
  // just the orientation is merged.
  const DWORD take = given.dmFields & p.wanted.fields;
  const bool lenient = p.wanted.lenient;
  if (take & DM_ORIENTATION) {
    // A lenient driver stores an orientation as given: 7 would be kept there and refused by a
    // strict one.
    if (!lenient && given.dmOrientation != DMORIENT_PORTRAIT && given.dmOrientation != DMORIENT_LANDSCAPE)
      return false;
    result->dmOrientation = given.dmOrientation;
  }
  if (take & DM_PAPERSIZE) {
    // A lenient driver ignores a paper it doesn't know and keeps the current one, where a strict
    // one refuses the whole merge.
    if (PaperAccepted(p, given.dmPaperSize)) result->dmPaperSize = given.dmPaperSize;
    else if (!lenient) return false;
  }
  if (take & DM_COPIES) {
    // Fewer than one copy is refused even by a lenient driver.
    if (given.dmCopies < 1) return false;
    result->dmCopies = given.dmCopies;
  }
  // The check sees the merged result, not the input, and in the ANSI layout whichever form was
  // called. Without a check the merge stands. On a refusal the result may already be partly
  // changed, so the caller must pass a copy.
  return !p.check || p.check(ToAnsi(*result));
}

template <typename Form>
LONG Properties(const char* function, HANDLE printer, const std::string& device, typename Form::DevMode* out,
                typename Form::DevMode* in, DWORD mode) {
  std::ostringstream d;
  d << (device.empty() ? "(null)" : device) << " mode=" << mode;
  if (sim::Enter(function, d.str())) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return -1;
  }
  Printer* p = FromHandle(printer);
  if (!p) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return -1;
  }
  const Mode& current = UsersMode(*p);
  const bool wide = sizeof(typename Form::Char) == 2;
  // The driver's length is given in ANSI terms and converted for the wide form: 156 stays 156 for
  // one and becomes 220 for the other.
  const WORD public_size = wide ? WideSize(PublicSize(*p)) : PublicSize(*p);
  // Reports the same length the output branch below writes, public part and driver's bytes
  // together, so a caller can allocate from it. devmode_size_zero makes the answer 0 instead.
  if (mode == 0) return p->wanted.devmode_size_zero ? 0 : static_cast<LONG>(public_size + current.extra.size());
  if (!(mode & DM_OUT_BUFFER) || !out) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Working on a copy means that neither a refused nor a successful merge changes what the spooler
  // keeps; a new mode is stored through SetPrinter.
  Mode result = current;
  if (mode & DM_IN_BUFFER) {
    if (!Form::Whole(in)) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    // Only the public part is merged. The caller's private bytes are read but dropped, and the
    // result carries the current ones, so its length stays what mode 0 reported.
    if (!Merge(*p, Form::FromCaller(in), &result.pub)) return -1;
  }
  // The whole result: the public part, as long as the driver's layout has
  // it, and the driver's private bytes right after.
  const std::string bytes = wide ? WideBytes(result, public_size) : AnsiBytes(result, public_size);
  // The input was copied and merged before this write, so `in` and `out` may be the same block. No
  // length is passed in: the caller must have room for the size mode 0 gives.
  std::memcpy(out, bytes.data(), bytes.size());
  return 1;  // IDOK
}

template <typename Form>
BOOL Jobs(const char* function, HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
          LPDWORD needed, LPDWORD returned) {
  using Char = typename Form::Char;
  using Job1 = typename Form::Job1;
  std::ostringstream d;
  d << "first=" << first << " count=" << count << " level=" << level << " size=" << size;
  if (sim::Enter(function, d.str())) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Printer* p = FromHandle(printer);
  if (!p) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 1 || !needed || !returned) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<const Job*> jobs;
  // `first` counts from 0. A start past the last job gives an empty list, which is a success and
  // not an error.
  for (DWORD i = first; i < p->jobs.size() && jobs.size() < count; ++i) jobs.push_back(&p->jobs[i]);
  const auto raw = Form::Text(u"RAW"), none = Form::Text(u""), name = Form::Text(p->name);
  // The records come first as an array and their texts follow, so the packer starts right after
  // the last record.
  DWORD bytes = static_cast<DWORD>(jobs.size() * sizeof(Job1));
  for (const Job* j : jobs)
    bytes += TextBytes(name) + TextBytes(Form::Text(j->owner)) + TextBytes(Form::Text(j->document)) +
             TextBytes(raw) + TextBytes(none);
  *needed = bytes;
  *returned = 0;
  // With no jobs to give, bytes is 0 and a null buffer is accepted. Otherwise *needed already
  // holds the full size and *returned 0 when the call fails.
  if (size < bytes || (bytes && !buffer)) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* info = reinterpret_cast<Job1*>(buffer);
  if (bytes) std::memset(buffer, 0, bytes);
  Packer<Char> pk(buffer, static_cast<DWORD>(jobs.size() * sizeof(Job1)));
  for (size_t i = 0; i < jobs.size(); ++i) {
    info[i].JobId = jobs[i]->id;
    // Each record gets its own copy of the printer's name, as the count above assumed; sharing one
    // would still work but leave the reported size too large.
    info[i].pPrinterName = pk.Put(name);
    info[i].pMachineName = pk.Put(none);
    info[i].pUserName = pk.Put(Form::Text(jobs[i]->owner));
    info[i].pDocument = pk.Put(Form::Text(jobs[i]->document));
    info[i].pDatatype = pk.Put(raw);
    info[i].Status = jobs[i]->status;
    // The place in the printer's whole queue, counted from 1: with first = 2, the first record
    // returned says 3.
    info[i].Position = static_cast<DWORD>(first + i + 1);
  }
  *returned = static_cast<DWORD>(jobs.size());
  return TRUE;
}

}  // namespace

BOOL OpenPrinterA(LPSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults) {
  return Open("OpenPrinterA", name, printer, defaults);
}

BOOL OpenPrinterW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  // On a system where the wide functions are stubs, the call ends before the printer table or the
  // caller's pointers are touched, so *printer keeps its old value.
  if (sim::sys::WideStub("OpenPrinterW")) return FALSE;
  return Open("OpenPrinterW", name, printer, defaults);
}

BOOL ClosePrinter(HANDLE printer) {
  if (sim::Enter("ClosePrinter")) return FALSE;
  auto it = S().open.find(printer);
  if (it == S().open.end()) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Removed from the table before it is released, so closing the same handle again ends in
  // ERROR_INVALID_HANDLE.
  S().open.erase(it);
  sim::Release(sim::Res::Printer, printer);
  return TRUE;
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetLevel<AnsiForm>("GetPrinterA", printer, level, buffer, size, needed);
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (sim::sys::WideStub("GetPrinterW")) return FALSE;
  return GetLevel<WideForm>("GetPrinterW", printer, level, buffer, size, needed);
}

BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) {
  return SetLevel<AnsiForm>("SetPrinterA", printer, level, buffer, command);
}

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) {
  if (sim::sys::WideStub("SetPrinterW")) return FALSE;
  return SetLevel<WideForm>("SetPrinterW", printer, level, buffer, command);
}

LONG DocumentPropertiesA(HWND wnd, HANDLE printer, LPSTR device_name, PDEVMODEA out,
                         PDEVMODEA in, DWORD mode) {
  (void)wnd;
  return Properties<AnsiForm>("DocumentPropertiesA", printer, Str(device_name), out, in, mode);
}

LONG DocumentPropertiesW(HWND wnd, HANDLE printer, LPWSTR device_name, PDEVMODEW out,
                         PDEVMODEW in, DWORD mode) {
  (void)wnd;
  // -1 is this function's failure value; FALSE would read as a size of 0 or as a cancelled dialog.
  if (sim::sys::WideStub("DocumentPropertiesW")) return -1;
  return Properties<WideForm>("DocumentPropertiesW", printer, Str(device_name), out, in, mode);
}

BOOL EnumJobsA(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
               LPDWORD needed, LPDWORD returned) {
  return Jobs<AnsiForm>("EnumJobsA", printer, first, count, level, buffer, size, needed, returned);
}

BOOL EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
               LPDWORD needed, LPDWORD returned) {
  if (sim::sys::WideStub("EnumJobsW")) return FALSE;
  return Jobs<WideForm>("EnumJobsW", printer, first, count, level, buffer, size, needed, returned);
}

namespace sim {
namespace spool {

namespace {
Printer* Named(const PrinterName& name) { return Find(name.wide()); }
DEVMODEA Zero() {
  DEVMODEA dm;
  std::memset(&dm, 0, sizeof dm);
  return dm;
}
DEVMODEW ZeroW() {
  DEVMODEW dm;
  std::memset(&dm, 0, sizeof dm);
  return dm;
}
// A device mode a test sets: its public members, the driver part kept.
void Assign(Mode& m, const DEVMODEW& dm) {
  m.pub = dm;
  // The sizes in the test's structure are overwritten, so a test can't make the public part
  // disagree with the driver bytes kept. `extra` must therefore have its final content before this
  // call.
  m.pub.dmSize = sizeof(DEVMODEW);
  m.pub.dmDriverExtra = static_cast<WORD>(m.extra.size());
}
// A test's edit of the ANSI view: the members it changed, the names only when
// it changed them (so a name the code page lacks stays whole).
void EditThrough(Mode& m, const std::function<void(DEVMODEA&)>& edit) {
  // A name with characters the code page lacks doesn't survive the trip to ANSI and back.
  // Comparing the two ANSI views shows whether the edit touched a name; if not, the original wide
  // name is copied back over the converted one.
  const DEVMODEA before = ToAnsi(m.pub);
  DEVMODEA after = before;
  edit(after);
  DEVMODEW w = ToWide(after);
  if (std::memcmp(before.dmDeviceName, after.dmDeviceName, sizeof after.dmDeviceName) == 0)
    std::memcpy(w.dmDeviceName, m.pub.dmDeviceName, sizeof w.dmDeviceName);
  if (std::memcmp(before.dmFormName, after.dmFormName, sizeof after.dmFormName) == 0)
    std::memcpy(w.dmFormName, m.pub.dmFormName, sizeof w.dmFormName);
  Assign(m, w);
}
}  // namespace

// Builds the printer completely before it enters the table. The global mode starts with the spec's
// values, and no user has a mode of their own yet.
void AddPrinter(const PrinterSpec& wanted) {
  Printer p;
  p.wanted = wanted;
  p.name = wanted.wide_name.empty() ? sim::text::FromAnsi(wanted.name) : wanted.wide_name;
  DEVMODEW& dm = p.global.pub;
  dm = ZeroW();
  // At most 31 characters are copied, so the zeroed structure always leaves a terminator here; the
  // printer's full name stays in p.name.
  std::memcpy(dm.dmDeviceName, p.name.data(), std::min<size_t>(p.name.size(), CCHDEVICENAME - 1) * sizeof(WCHAR));
  dm.dmSpecVersion = 0x401;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = wanted.driver_extra;
  dm.dmFields = wanted.fields;
  dm.dmOrientation = wanted.orientation;
  dm.dmPaperSize = wanted.paper_size;
  dm.dmCopies = wanted.copies;
  dm.dmScale = 100;
  // A recognisable pattern for the driver's bytes: a to z over and over, so byte 25 is z and byte
  // 26 is a again. A test can see whether they came through whole and in order.
  for (WORD i = 0; i < wanted.driver_extra; ++i) p.global.extra += static_cast<char>('a' + i % 26);
  p.texts.share = p.name;
  p.texts.port = sim::text::FromAnsi(wanted.port);
  p.texts.driver = sim::text::FromAnsi(wanted.driver);
  p.texts.print_processor = u"WinPrint";
  p.texts.datatype = u"RAW";
  // Adding a printer under a known name, in whatever case, replaces it with its jobs, user modes
  // and settings. Open handles go on working, now with the new printer, because they hold the
  // name.
  if (Printer* old = Find(p.name)) *old = p;
  else S().printers.push_back(p);
}

bool HasPrinter(const PrinterName& name) { return Named(name) != nullptr; }

DEVMODEA DefaultDevMode(const PrinterName& name) {
  Printer* p = Named(name);
  // Gives the mode the current user prints with. An unknown printer gives an all-zero structure,
  // which can be told from a real mode by its dmSize of 0.
  return p ? ToAnsi(UsersMode(*p).pub) : Zero();
}
DEVMODEW DefaultDevModeW(const PrinterName& name) {
  Printer* p = Named(name);
  return p ? UsersMode(*p).pub : ZeroW();
}
DEVMODEA GlobalDevMode(const PrinterName& name) {
  Printer* p = Named(name);
  return p ? ToAnsi(p->global.pub) : Zero();
}
bool UserDevMode(const PrinterName& name, DEVMODEA* out) {
  Printer* p = Named(name);
  // Tested first because operator[] below would otherwise create a mode for a user who has none.
  // `out` may be null when the caller just wants the answer.
  if (!p || !HasOwnMode(*p)) return false;
  if (out) *out = ToAnsi(p->per_user[User()].pub);
  return true;
}
void SetGlobalDevMode(const PrinterName& name, const DEVMODEA& dm) {
  if (Printer* p = Named(name)) {
    Assign(p->global, ToWide(dm));
    // Without this, bytes stored earlier would still be what GetPrinter returns.
    p->stored.clear();
  }
}
void SetUserDevMode(const PrinterName& name, const DEVMODEA& dm) {
  if (Printer* p = Named(name)) {
    Mode& m = p->per_user[User()];
    // A new entry starts with no driver bytes, so it takes the global ones. This must come before
    // Assign, which records their length in dmDriverExtra.
    m.extra = p->global.extra;
    Assign(m, ToWide(dm));
  }
}
void ClearUserDevMode(const PrinterName& name) {
  // The global mode applies to the user again from here on.
  if (Printer* p = Named(name)) p->per_user.erase(User());
}

void EditDefaultDevMode(const PrinterName& name, const std::function<void(DEVMODEA&)>& edit) {
  if (Printer* p = Named(name)) EditThrough(UsersMode(*p), edit);
}
void EditGlobalDevMode(const PrinterName& name, const std::function<void(DEVMODEA&)>& edit) {
  if (Printer* p = Named(name)) EditThrough(p->global, edit);
}
void EditUserDevMode(const PrinterName& name, const std::function<void(DEVMODEA&)>& edit) {
  Printer* p = Named(name);
  // As with the other controls here, an unknown printer is left without an error. The edit goes to
  // the user's own mode, which is created when missing, so the global mode keeps its values.
  if (!p) return;
  if (!HasOwnMode(*p)) p->per_user[User()] = UsersMode(*p);
  EditThrough(p->per_user[User()], edit);
}

void EditGlobalDevModeW(const PrinterName& name, const std::function<void(DEVMODEW&)>& edit) {
  Printer* p = Named(name);
  if (!p) return;
  // The edit works on a copy, and Assign then restores the size members, so whatever the edit does
  // to those two is dropped.
  DEVMODEW w = p->global.pub;
  edit(w);
  Assign(p->global, w);
  p->stored.clear();
}
void EditUserDevModeW(const PrinterName& name, const std::function<void(DEVMODEW&)>& edit) {
  Printer* p = Named(name);
  if (!p) return;
  if (!HasOwnMode(*p)) p->per_user[User()] = UsersMode(*p);
  DEVMODEW w = p->per_user[User()].pub;
  edit(w);
  Assign(p->per_user[User()], w);
}

void SetStoredDevMode(const PrinterName& name, const std::string& bytes) {
  Printer* p = Named(name);
  if (!p) return;
  // Kept exactly as given, with no check of length or sizes. GetPrinter returns these bytes in
  // place of the global mode until a new global mode clears them; an empty string means there are
  // none.
  p->stored = bytes;
  // What the driver makes of it: the public members the bytes hold.
  const size_t public_size = bytes.size() < sizeof(DEVMODEA) ? bytes.size() : sizeof(DEVMODEA);
  // Starting from the current mode lets members beyond short bytes keep their values. With 44
  // bytes, dmFields at offset 40 is replaced while dmOrientation at 44 stays as it was.
  DEVMODEA dm = ToAnsi(p->global.pub);
  std::memcpy(&dm, bytes.data(), public_size);
  p->global.pub.dmOrientation = dm.dmOrientation;
  p->global.pub.dmPaperSize = dm.dmPaperSize;
  p->global.pub.dmFields = dm.dmFields;
}

void PlaceDevModeLast(const PrinterName& name, bool last) {
  if (Printer* p = Named(name)) p->devmode_last = last;
}

LevelTwoTexts Texts(const PrinterName& name) {
  Printer* p = Named(name);
  if (!p) return LevelTwoTexts();
  // The leading :: is needed: inside this namespace the plain name finds this function and not the
  // structure.
  const ::Texts& t = p->texts;
  auto a = [](const Wide& w) { return sim::text::ToAnsi(w); };
  LevelTwoTexts out;
  out.share = a(t.share);
  out.port = a(t.port);
  out.driver = a(t.driver);
  out.comment = a(t.comment);
  out.location = a(t.location);
  out.sep_file = a(t.sep_file);
  out.print_processor = a(t.print_processor);
  out.datatype = a(t.datatype);
  out.parameters = a(t.parameters);
  return out;
}

void SetDriverCheck(const PrinterName& name, std::function<bool(const DEVMODEA&)> accept) {
  // Replaces any earlier check; an empty function removes it, and merges are then accepted without
  // one.
  if (Printer* p = Named(name)) p->check = std::move(accept);
}

void SetCanOpen(const PrinterName& name, bool can_open) {
  if (Printer* p = Named(name)) p->wanted.can_open = can_open;
}

void DenySetPrinter(const PrinterName& name, bool deny) {
  // Takes effect on the next SetPrinter call, also through handles that are already open.
  if (Printer* p = Named(name)) p->deny_set = deny;
}

bool SecurityRewritten(const PrinterName& name) {
  Printer* p = Named(name);
  return p && p->security_rewritten;
}

DWORD AddJob(const PrinterName& printer, const sim::text::Text& owner, DWORD status, const sim::text::Text& document) {
  Printer* p = Named(printer);
  if (!p) return 0;
  // Numbers run on across all printers and start at 1, so the 0 returned for an unknown printer is
  // not mistaken for the first job. ClearJobs doesn't restart them.
  DWORD id = S().next_job++;
  p->jobs.push_back({id, owner.wide(), document.wide(), status});
  return id;
}

void ClearJobs(const PrinterName& printer) {
  if (Printer* p = Named(printer)) p->jobs.clear();
}

DWORD StartDocumentJob(const PrinterName& printer, const sim::text::Text& document) {
  // The job belongs to whoever is the current user at this moment, and stays in the queue as
  // spooling until EndDocumentJob or ClearJobs removes it.
  return AddJob(printer, sim::users::CurrentNameW(), JOB_STATUS_SPOOLING, document);
}

void EndDocumentJob(const PrinterName& printer, DWORD job) {
  Printer* p = Named(printer);
  if (!p) return;
  // remove_if keeps the order of the jobs that stay, so the positions EnumJobs reports close up
  // behind the removed one. A number that isn't in the queue changes nothing.
  p->jobs.erase(std::remove_if(p->jobs.begin(), p->jobs.end(), [job](const Job& j) { return j.id == job; }),
                p->jobs.end());
}

// The :: reaches the conversion defined above; without it the function would call itself.
DEVMODEW ToWide(const DEVMODEA& dm) { return ::ToWide(dm); }
DEVMODEA ToAnsi(const DEVMODEW& dm) { return ::ToAnsi(dm); }

}  // namespace spool
}  // namespace sim
