/*
 * Simulates printers with a device mode, descriptive texts and a job list, behind the Windows
 * spooler calls. A caller opens a printer by name, and later calls lead from the handle to the
 * name and from there to the printer. Calls that return records compute the full size first,
 * report it, and fill the caller's buffer only if it fits, with strings packed behind the fixed
 * part. The sim::spool functions set up and inspect the same printers by name. A reset drops
 * everything, and a killed process loses its handles.
 */
#include "platform/sim/control/spooler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/ascii.h"
#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/system.h"

namespace {

struct Job {
  DWORD id;
  std::string owner;
  std::string document;
  DWORD status;
};

struct Printer {
  sim::spool::PrinterSpec wanted;
  DEVMODEA devmode;
  std::string extra;  // driver-private bytes that follow the device mode
  // The device mode the spooler keeps, byte for byte, when another program
  // stored one that is not the driver's own (shorter, or with a driver part
  // that runs past its end); empty: the driver's own, as above.
  std::string stored;
  sim::spool::LevelTwoTexts texts;
  std::function<bool(const DEVMODEA&)> check;
  bool deny_set = false;
  bool security_rewritten = false;
  std::vector<Job> jobs;
};

// Handles map to names, not to Printer pointers, because adding a printer can move the vector's
// elements. The two handle maps must hold the same keys.
struct Spooler {
  std::vector<Printer> printers;
  std::map<HANDLE, std::string> open;  // handle -> printer name
  std::map<HANDLE, int> opened_by;     // handle -> process
  // Counted across all printers, so an id is not reused before the reset. Starting at 1 leaves 0
  // free as AddJob's failure result.
  DWORD next_job = 1;
};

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
      for (auto it = S().opened_by.begin(); it != S().opened_by.end();) {
        if (it->second == process) {
          // Both maps lose the handle together; this one goes first, while the iterator that
          // supplies the key is still valid.
          S().open.erase(it->first);
          it = S().opened_by.erase(it);
        } else {
          ++it;
        }
      }
    });
  }
} reset_hook;

bool SameNoCase(const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }

// The pointer is good only until a printer is added, so use it at once and do not keep it.
Printer* Find(const std::string& name) {
  for (Printer& p : S().printers)
    if (SameNoCase(p.wanted.name, name)) return &p;
  return nullptr;
}

// Looks the printer up afresh on each call, so a handle opened before AddPrinter replaced a
// printer of the same name reaches the new one.
Printer* FromHandle(HANDLE h) {
  auto it = S().open.find(h);
  return it == S().open.end() ? nullptr : Find(it->second);
}

// Size of the driver's own device mode as GetPrinterA hands it out: always the full structure,
// then the private bytes. DocumentPropertiesA uses PublicSize instead, which may be shorter.
DWORD DevModeBytes(const Printer& p) { return sizeof(DEVMODEA) + p.devmode.dmDriverExtra; }

// The driver's public part, no longer than the full layout.
WORD PublicSize(const Printer& p) {
  return p.wanted.public_size < sizeof(DEVMODEA) ? p.wanted.public_size : WORD(sizeof(DEVMODEA));
}

// The shortest public part a device mode can have: up to dmFields and the
// members of the first layout after it.
constexpr WORD kSmallestDevMode = offsetof(DEVMODEA, dmFields) + sizeof(DWORD) + 4 * sizeof(short);

using sim::spool::LevelTwoTexts;

// Lays strings out after a fixed part in a caller's buffer.
class Packer {
 public:
  // The caller must have sized the buffer beforehand, as nothing here checks for its end. The
  // offset is where the fixed part stops.
  Packer(LPBYTE base, DWORD offset) : base_(base), at_(offset) {}
  // Copies the text with its zero and returns its place in the buffer. With null_when_empty, an
  // empty text takes no room and gives null.
  LPSTR Put(const std::string& s, bool null_when_empty = false) {
    if (null_when_empty && s.empty()) return nullptr;
    LPSTR p = reinterpret_cast<LPSTR>(base_ + at_);
    std::memcpy(p, s.c_str(), s.size() + 1);
    at_ += static_cast<DWORD>(s.size() + 1);
    return p;
  }
  // Rounds the offset up to a multiple of 8, which skips at most 7 bytes: 13 becomes 16, and 16
  // stays. GetPrinterA counts 8 spare bytes for this.
  LPBYTE Raw(const void* data, DWORD n) {
    // Keep device modes aligned.
    at_ = (at_ + 7) & ~7u;
    LPBYTE p = base_ + at_;
    std::memcpy(p, data, n);
    at_ += n;
    return p;
  }

 private:
  LPBYTE base_;
  DWORD at_;
};

// With no list of papers given, codes 1 to 118 are accepted; otherwise just the listed ones.
bool PaperAccepted(const Printer& p, short code) {
  if (p.wanted.papers.empty()) return code >= 1 && code <= 118;
  return std::find(p.wanted.papers.begin(), p.wanted.papers.end(), code) != p.wanted.papers.end();
}

}  // namespace

BOOL OpenPrinterA(LPSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults) {
  std::string n = name ? name : "";
  std::ostringstream d;
  d << n << (defaults ? " defaults" : " no-defaults");
  if (sim::Enter("OpenPrinterA", d.str())) {
    sim::SetError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  if (!printer) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Printer* p = Find(n);
  if (!p || !p->wanted.can_open) {
    *printer = nullptr;
    // A known printer that may not be opened reports access denied, an unknown one an invalid
    // name.
    sim::SetError(p ? ERROR_ACCESS_DENIED : ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  HANDLE h = sim::NewHandle();
  // Stores the printer's own spelling, not the caller's, which may differ in case.
  S().open[h] = p->wanted.name;
  S().opened_by[h] = sim::proc::Current();
  sim::Acquire(sim::Res::Printer, h, p->wanted.name);
  *printer = h;
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  if (sim::Enter("ClosePrinter")) return FALSE;
  auto it = S().open.find(printer);
  if (it == S().open.end()) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  S().open.erase(it);
  S().opened_by.erase(printer);
  sim::Release(sim::Res::Printer, printer);
  return TRUE;
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  std::ostringstream d;
  d << "level=" << level << " size=" << size;
  if (sim::Enter("GetPrinterA", d.str())) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Printer* p = FromHandle(printer);
  if (!p) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!needed || level != 2) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto& s = p->wanted;
  // The fixed part, room to align the device mode, the device mode as the
  // spooler keeps it, then every text with its zero.
  const LevelTwoTexts& t = p->texts;
  // This must agree with what is copied below: the stored bytes if there are some, else the
  // structure and its private bytes.
  const DWORD devmode_bytes =
      p->stored.empty() ? DevModeBytes(*p) : static_cast<DWORD>(p->stored.size());
  // Counts a zero even for texts that are later packed as null, so the total can be a little more
  // than is used, but not less.
  DWORD bytes = sizeof(PRINTER_INFO_2A) + 8 + (s.info_has_devmode ? devmode_bytes : 0);
  for (const std::string* text : {&s.name, &t.share, &t.port, &t.driver, &t.comment, &t.location,
                                  &t.sep_file, &t.print_processor, &t.datatype, &t.parameters})
    bytes += static_cast<DWORD>(text->size() + 1);
  *needed = bytes;
  // The needed size is already set here, so a first call with no buffer fails with this error and
  // still tells the caller how much to allocate.
  if (!buffer || size < bytes) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(buffer, 0, bytes);
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
  Packer pk(buffer, sizeof(PRINTER_INFO_2A));
  if (s.info_has_devmode) {
    std::string dm = p->stored;
    if (dm.empty()) {
      // The structure is copied whole and the private bytes follow it directly, in the order that
      // DevModeBytes counted.
      dm.assign(reinterpret_cast<const char*>(&p->devmode), sizeof(DEVMODEA));
      dm += p->extra;
    }
    // Packed before the texts, since their odd lengths would otherwise cost more padding than the
    // 8 bytes allowed at the front.
    info->pDevMode = reinterpret_cast<LPDEVMODEA>(pk.Raw(dm.data(), static_cast<DWORD>(dm.size())));
  }
  info->pPrinterName = pk.Put(s.name);
  info->pShareName = pk.Put(t.share);
  // Port and driver come back as null when empty, while the other texts point to an empty string.
  info->pPortName = pk.Put(t.port, true);
  info->pDriverName = pk.Put(t.driver, true);
  info->pComment = pk.Put(t.comment);
  info->pLocation = pk.Put(t.location);
  info->pSepFile = pk.Put(t.sep_file);
  info->pPrintProcessor = pk.Put(t.print_processor);
  info->pDatatype = pk.Put(t.datatype);
  info->pParameters = pk.Put(t.parameters);
  // A printer's security: a marker the library must not hand back.
  static int security_marker;
  info->pSecurityDescriptor = &security_marker;
  info->Attributes = s.attributes;
  info->cJobs = static_cast<DWORD>(p->jobs.size());
  return TRUE;
}

BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) {
  std::ostringstream d;
  d << "level=" << level << " command=" << command;
  if (sim::Enter("SetPrinterA", d.str())) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Printer* p = FromHandle(printer);
  if (!p) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2 || !buffer || command != 0) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Tested after the arguments, so a bad level or buffer reports an invalid parameter even on a
  // printer that refuses changes.
  if (p->deny_set) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
  // A null device mode leaves the current one, its private bytes and any stored bytes as they are.
  if (info->pDevMode) {
    // The spooler reads the whole device mode, its driver part included, as
    // its own members say.
    const DEVMODEA& in = *info->pDevMode;
    // Too short would leave out members that are read; too long would overrun the structure that
    // the public part is copied into.
    if (in.dmSize < kSmallestDevMode || in.dmSize > sizeof(DEVMODEA)) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const std::string whole(reinterpret_cast<const char*>(info->pDevMode),
                            static_cast<size_t>(in.dmSize) + in.dmDriverExtra);
    // Cleared first, so members beyond a shorter input's dmSize become zero and do not keep old
    // values.
    std::memset(&p->devmode, 0, sizeof p->devmode);
    std::memcpy(&p->devmode, whole.data(), in.dmSize);
    // The copy now has the full layout whatever the input's length, and the private bytes are cut
    // off at the input's own dmSize.
    p->devmode.dmSize = sizeof(DEVMODEA);
    p->extra = whole.substr(in.dmSize);
    // Otherwise GetPrinterA would go on returning the older stored bytes in place of the new mode.
    p->stored.clear();
  }
  // Every text of the record is stored as given (a missing one as empty).
  auto text = [](LPSTR s) { return std::string(s ? s : ""); };
  // The texts are replaced as a group, so a caller that wants to change one must send back the
  // others as it read them. The name and attributes in the record are not taken over.
  p->texts.share = text(info->pShareName);
  p->texts.comment = text(info->pComment);
  p->texts.location = text(info->pLocation);
  p->texts.sep_file = text(info->pSepFile);
  p->texts.print_processor = text(info->pPrintProcessor);
  p->texts.datatype = text(info->pDatatype);
  p->texts.parameters = text(info->pParameters);
  p->texts.port = text(info->pPortName);
  p->texts.driver = text(info->pDriverName);
  // Tells whether the latest successful call passed a security descriptor; a later one without it
  // clears the flag.
  p->security_rewritten = info->pSecurityDescriptor != nullptr;
  return TRUE;
}

LONG DocumentPropertiesA(HWND wnd, HANDLE printer, LPSTR device_name, PDEVMODEA out,
                         PDEVMODEA in, DWORD mode) {
  (void)wnd;
  std::ostringstream d;
  d << (device_name ? device_name : "(null)") << " mode=" << mode;
  if (sim::Enter("DocumentPropertiesA", d.str())) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return -1;
  }
  Printer* p = FromHandle(printer);
  if (!p) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return -1;
  }
  // Mode 0 asks for the size of the buffer that a later call with DM_OUT_BUFFER fills: the public
  // part plus the private bytes. A printer set up with devmode_size_zero answers 0.
  if (mode == 0)
    return p->wanted.devmode_size_zero ? 0 : static_cast<LONG>(PublicSize(*p) + p->devmode.dmDriverExtra);
  if (!(mode & DM_OUT_BUFFER) || !out) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // A copy is merged and handed out, so neither a refused nor an accepted call changes the
  // printer's own mode.
  DEVMODEA result = p->devmode;
  if (mode & DM_IN_BUFFER) {
    if (!in || in->dmSize < kSmallestDevMode || in->dmSize > sizeof(DEVMODEA)) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    // A driver reads the input as long as its own members say: the public
    // part and the driver part after it. Members past its dmSize are not there.
    const std::string whole(reinterpret_cast<const char*>(in),
                            static_cast<size_t>(in->dmSize) + in->dmDriverExtra);
    // Starts as zeros so that a member past the input's dmSize reads as 0. An input that flags
    // DM_COPIES but ends before dmCopies is therefore refused below.
    DEVMODEA given;
    std::memset(&given, 0, sizeof given);
    std::memcpy(&given, whole.data(), in->dmSize);
    in = &given;
    // A member counts only if the input flags it and the printer supports it; for the rest the
    // printer's own setting stays.
    DWORD take = in->dmFields & p->wanted.fields;
    const bool lenient = p->wanted.lenient;
    if (take & DM_ORIENTATION) {
      if (!lenient && in->dmOrientation != DMORIENT_PORTRAIT && in->dmOrientation != DMORIENT_LANDSCAPE)
        return -1;
      // A lenient printer takes over even an orientation that is neither portrait nor landscape.
      result.dmOrientation = in->dmOrientation;
    }
    if (take & DM_PAPERSIZE) {
      // A paper the printer does not know is refused, or, when lenient, passed over so that the
      // printer's own size stays.
      if (PaperAccepted(*p, in->dmPaperSize)) result.dmPaperSize = in->dmPaperSize;
      else if (!lenient) return -1;
    }
    if (take & DM_COPIES) {
      // Refused on lenient printers too.
      if (in->dmCopies < 1) return -1;
      result.dmCopies = in->dmCopies;
    }
    // The extra check sees the merged result, not the raw input, and runs only when an input was
    // given.
    if (p->check && !p->check(result)) return -1;
  }
  // The whole result: the public part, as long as the driver's layout has
  // it, and the driver's private bytes right after.
  const WORD public_size = PublicSize(*p);
  // Must match the length copied, because a reader finds the private bytes at dmSize. For a driver
  // with a short public part they begin before the end of the full structure.
  result.dmSize = public_size;
  std::string extra = p->extra;
  std::memcpy(out, &result, public_size);
  std::memcpy(reinterpret_cast<char*>(out) + public_size, extra.data(), extra.size());
  return 1;  // IDOK
}

BOOL EnumJobsA(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
               LPDWORD needed, LPDWORD returned) {
  std::ostringstream d;
  d << "first=" << first << " count=" << count << " level=" << level << " size=" << size;
  if (sim::Enter("EnumJobsA", d.str())) {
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
  // first counts from 0: with 4 jobs, first 1 and count 2 pick the second and third, whose
  // Position values are then 2 and 3. A first past the end picks none.
  for (DWORD i = first; i < p->jobs.size() && jobs.size() < count; ++i) jobs.push_back(&p->jobs[i]);
  DWORD bytes = static_cast<DWORD>(jobs.size() * sizeof(JOB_INFO_1A));
  // The 3 covers the zeros of the printer name, owner and document. A name of 4, an owner of 3 and
  // a document of 5 letters need 12 + 3 + 4 + 1 = 20 bytes beside the fixed record.
  for (const Job* j : jobs)
    bytes += static_cast<DWORD>(p->wanted.name.size() + j->owner.size() + j->document.size() + 3 +
                                4 /* "RAW" */ + 1 /* machine */);
  *needed = bytes;
  *returned = 0;
  // With no jobs to list, bytes is 0, so a null buffer of size 0 succeeds and returns none.
  if (size < bytes || (bytes && !buffer)) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* info = reinterpret_cast<JOB_INFO_1A*>(buffer);
  if (bytes) std::memset(buffer, 0, bytes);
  // All fixed records come first as one array, and the texts of every job follow behind it.
  Packer pk(buffer, static_cast<DWORD>(jobs.size() * sizeof(JOB_INFO_1A)));
  for (size_t i = 0; i < jobs.size(); ++i) {
    info[i].JobId = jobs[i]->id;
    info[i].pPrinterName = pk.Put(p->wanted.name);
    info[i].pMachineName = pk.Put("");
    info[i].pUserName = pk.Put(jobs[i]->owner);
    info[i].pDocument = pk.Put(jobs[i]->document);
    info[i].pDatatype = pk.Put("RAW");
    info[i].Status = jobs[i]->status;
    info[i].Position = static_cast<DWORD>(first + i + 1);
  }
  *returned = static_cast<DWORD>(jobs.size());
  return TRUE;
}


namespace sim {
namespace spool {

// Builds the whole printer from its spec. If the name is taken, ignoring case, the old printer is
// replaced entirely, and its jobs, driver check and deny flag go with it.
void AddPrinter(const PrinterSpec& wanted) {
  Printer p;
  p.wanted = wanted;
  std::memset(&p.devmode, 0, sizeof(DEVMODEA));
  // The copy stops one short of the field, and the memset above supplies the closing zero for long
  // names.
  std::strncpy(reinterpret_cast<char*>(p.devmode.dmDeviceName), wanted.name.c_str(),
               CCHDEVICENAME - 1);
  p.devmode.dmSpecVersion = 0x401;
  p.devmode.dmSize = sizeof(DEVMODEA);
  p.devmode.dmDriverExtra = wanted.driver_extra;
  p.devmode.dmFields = wanted.fields;
  p.devmode.dmOrientation = wanted.orientation;
  p.devmode.dmPaperSize = wanted.paper_size;
  p.devmode.dmCopies = wanted.copies;
  p.devmode.dmScale = 100;
  // Private bytes run through a to z and start over: 28 of them end in ab. Their count must equal
  // dmDriverExtra, which the size calculations use.
  for (WORD i = 0; i < wanted.driver_extra; ++i) p.extra += static_cast<char>('a' + i % 26);
  p.texts.share = wanted.name;
  p.texts.port = wanted.port;
  p.texts.driver = wanted.driver;
  if (Printer* old = Find(wanted.name)) *old = p;
  else S().printers.push_back(p);
}

bool HasPrinter(const std::string& name) { return Find(name) != nullptr; }

// An unknown printer gives a structure of zeros.
DEVMODEA DefaultDevMode(const std::string& name) {
  Printer* p = Find(name);
  DEVMODEA dm;
  std::memset(&dm, 0, sizeof dm);
  return p ? p->devmode : dm;
}

void EditDefaultDevMode(const std::string& name, const std::function<void(DEVMODEA&)>& edit) {
  if (Printer* p = Find(name)) edit(p->devmode);
}

// Keeps the bytes for GetPrinterA to return unchanged. Empty bytes bring back the driver's own
// mode.
void SetStoredDevMode(const std::string& name, const std::string& bytes) {
  Printer* p = Find(name);
  if (!p) return;
  p->stored = bytes;
  // What the driver makes of it: the public members the bytes hold.
  const size_t public_size = bytes.size() < sizeof(DEVMODEA) ? bytes.size() : sizeof(DEVMODEA);
  // Starts from the current mode, so members that the bytes are too short to hold keep their
  // values. Only orientation, paper size and the field flags are then taken over.
  DEVMODEA dm = p->devmode;
  std::memcpy(&dm, bytes.data(), public_size);
  p->devmode.dmOrientation = dm.dmOrientation;
  p->devmode.dmPaperSize = dm.dmPaperSize;
  p->devmode.dmFields = dm.dmFields;
}

LevelTwoTexts Texts(const std::string& name) {
  Printer* p = Find(name);
  return p ? p->texts : LevelTwoTexts();
}

void SetDriverCheck(const std::string& name, std::function<bool(const DEVMODEA&)> accept) {
  if (Printer* p = Find(name)) p->check = std::move(accept);
}

void SetCanOpen(const std::string& name, bool can_open) {
  if (Printer* p = Find(name)) p->wanted.can_open = can_open;
}

void DenySetPrinter(const std::string& name, bool deny) {
  if (Printer* p = Find(name)) p->deny_set = deny;
}


bool SecurityRewritten(const std::string& name) {
  Printer* p = Find(name);
  return p && p->security_rewritten;
}

// Returns the new job's id, or 0 when there is no such printer, in which case no id is used up.
DWORD AddJob(const std::string& printer, const std::string& owner, DWORD status,
             const std::string& document) {
  Printer* p = Find(printer);
  if (!p) return 0;
  DWORD id = S().next_job++;
  p->jobs.push_back({id, owner, document, status});
  return id;
}

void ClearJobs(const std::string& printer) {
  if (Printer* p = Find(printer)) p->jobs.clear();
}

// Adds the job as spooling and owned by the current user; the id returned is what EndDocumentJob
// needs to remove it.
DWORD StartDocumentJob(const std::string& printer, const std::string& document) {
  return AddJob(printer, sim::sys::CurrentUserName(), JOB_STATUS_SPOOLING, document);
}

// Removes the job outright, so later ones move up a position. An unknown printer or id changes
// nothing.
void EndDocumentJob(const std::string& printer, DWORD job) {
  Printer* p = Find(printer);
  if (!p) return;
  p->jobs.erase(std::remove_if(p->jobs.begin(), p->jobs.end(), [job](const Job& j) { return j.id == job; }),
                p->jobs.end());
}

}  // namespace spool
}  // namespace sim
