// The simulated profile, spooler and system texts behave as the library's
// code expects of the real ones.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sim/control/all.h"
#include "platform/win.h"

namespace {

// Without a key name the call lists the section's keys, each ended by a zero, with one more zero
// to close the list. The returned count leaves out that last one: 6 + 1 for Office and 3 + 1 for
// Lab make 11.
TEST(SimProfile, KeyListWithoutKeyName) {
  sim::profile::Set("devices", "Office", "winspool,LPT1:");
  sim::profile::Set("devices", "Lab", "winspool,COM1:");
  char buf[64];
  // Filled with letters first, so that the zeros found later were surely written by the call.
  std::memset(buf, 'x', sizeof buf);
  DWORD n = GetProfileStringA("devices", nullptr, "", buf, sizeof buf);
  EXPECT_EQ(n, 11u);  // "Office\0Lab\0"
  // Twelve bytes take in the closing zero too. The lengths are explicit because the text holds
  // zeros inside.
  EXPECT_EQ(std::string(buf, 12), std::string("Office\0Lab\0\0", 12));
  // Too small: cut, double zero at the end, size - 2.
  std::memset(buf, 'x', sizeof buf);
  // Of the 8 bytes two go to the closing zeros, so just the 6 letters of "Office" fit.
  n = GetProfileStringA("devices", nullptr, "", buf, 8);
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(buf[6], '\0');
  EXPECT_EQ(buf[7], '\0');
  // An empty or missing section lists nothing.
  n = GetProfileStringA("nothing", nullptr, "", buf, sizeof buf);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buf[0], '\0');
}

TEST(SimProfile, ValuesDefaultsAndCutting) {
  char buf[8];
  EXPECT_EQ(GetProfileStringA("windows", "device", ",,,", buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, ",,,");
  // Written with capitals and read back in lower case: section and key names match without regard
  // to case. The ten letters are then cut to the 7 that fit beside the zero.
  EXPECT_TRUE(WriteProfileStringA("Windows", "Device", "ABCDEFGHIJ"));
  EXPECT_EQ(GetProfileStringA("windows", "device", ",,,", buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "ABCDEFG");
  // A null value deletes the entry, which is how a missing default printer is put back.
  EXPECT_TRUE(WriteProfileStringA("windows", "device", nullptr));
  EXPECT_FALSE(sim::profile::Has("windows", "device"));
}

TEST(SimSpooler, LevelTwoSizeQueryAndContents) {
  sim::spool::PrinterSpec wanted;
  wanted.name = "Office";
  wanted.driver = "drv";
  wanted.port = "LPT2:";
  sim::spool::AddPrinter(wanted);
  HANDLE h = nullptr;
  // Opened in lower case, while the record below gives the name as installed. The cast is there
  // because the function takes a pointer to non-const text.
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("office"), &h, nullptr));
  DWORD needed = 0;
  // Cleared so that the code seen below was set by this very call.
  sim::SetError(0);
  EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(sim::GetError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // More than the bare record, since its texts and the device mode lie behind it in the same
  // buffer. That is why callers ask for the size first.
  ASSERT_GT(needed, sizeof(PRINTER_INFO_2A));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
  EXPECT_STREQ(info->pPrinterName, "Office");  // the spooler's spelling
  EXPECT_STREQ(info->pDriverName, "drv");
  EXPECT_STREQ(info->pPortName, "LPT2:");
  ASSERT_NE(info->pDevMode, nullptr);
  EXPECT_EQ(info->pDevMode->dmSize, sizeof(DEVMODEA));
  // Everything the record points at lies inside the caller's buffer.
  const BYTE* end = buf.data() + buf.size();
  for (const char* p : {info->pPrinterName, info->pDriverName, info->pPortName, info->pDatatype})
    EXPECT_TRUE(reinterpret_cast<const BYTE*>(p) > buf.data() &&
                reinterpret_cast<const BYTE*>(p) + std::strlen(p) < end);
  // The 16 bytes are the driver's private part, which follows the public device mode and must fit
  // too.
  EXPECT_LE(reinterpret_cast<const BYTE*>(info->pDevMode) + sizeof(DEVMODEA) + 16, end);
  EXPECT_TRUE(ClosePrinter(h));
  // A handle is good for one close; the second is refused and does not upset the leak count.
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(sim::Leaks(), "");
}

TEST(SimSpooler, MergeTakesOnlyFlaggedMembersAndChecksThem) {
  sim::spool::PrinterSpec wanted;
  wanted.name = "P";
  wanted.papers = {1, 9};
  sim::spool::AddPrinter(wanted);
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("P"), &h, nullptr));
  // With mode 0 the call only returns the size needed, private bytes included.
  LONG size = DocumentPropertiesA(nullptr, h, const_cast<LPSTR>("P"), nullptr, nullptr, 0);
  ASSERT_EQ(size, static_cast<LONG>(sizeof(DEVMODEA) + 16));
  std::vector<char> block(size);
  auto* dm = reinterpret_cast<DEVMODEA*>(block.data());
  ASSERT_EQ(DocumentPropertiesA(nullptr, h, const_cast<LPSTR>("P"), dm, nullptr, DM_OUT_BUFFER), IDOK);
  // The flags decide what the merge takes from the input. Paper 9 is flagged and taken, while
  // orientation 2 is not, so the driver's own 1 comes back.
  dm->dmFields = DM_PAPERSIZE;
  dm->dmPaperSize = 9;
  dm->dmOrientation = 2;  // not flagged: not taken
  // The same block serves as input and output, so the input has to be read before the result is
  // written over it.
  ASSERT_EQ(DocumentPropertiesA(nullptr, h, const_cast<LPSTR>("P"), dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(dm->dmPaperSize, 9);
  EXPECT_EQ(dm->dmOrientation, 1);
  EXPECT_EQ(dm->dmFields, wanted.fields);  // the full result
  // Has to be set again, because the merge returned the block with all of the driver's flags.
  dm->dmFields = DM_PAPERSIZE;
  dm->dmPaperSize = 8;  // not a paper of this driver
  EXPECT_LT(DocumentPropertiesA(nullptr, h, const_cast<LPSTR>("P"), dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER), 0);
  // The merge alone changes no default.
  EXPECT_EQ(sim::spool::DefaultDevMode("P").dmPaperSize, 1);
  ClosePrinter(h);
}

TEST(SimSpooler, JobsInQueueOrder) {
  sim::spool::PrinterSpec wanted;
  wanted.name = "P";
  sim::spool::AddPrinter(wanted);
  sim::spool::AddJob("P", "alice", JOB_STATUS_SPOOLING, "one");
  sim::spool::AddJob("P", "bob", JOB_STATUS_PAUSED, "two");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("P"), &h, nullptr));
  DWORD needed = 0, count = 0;
  // No buffer is given, so the call fails but reports the bytes needed for both jobs.
  EXPECT_FALSE(EnumJobsA(h, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(sim::GetError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(EnumJobsA(h, 0, 0xFFFFFFFF, 1, buf.data(), needed, &needed, &count));
  ASSERT_EQ(count, 2u);
  auto* jobs = reinterpret_cast<JOB_INFO_1A*>(buf.data());
  EXPECT_STREQ(jobs[0].pUserName, "alice");
  EXPECT_EQ(jobs[0].Status, static_cast<DWORD>(JOB_STATUS_SPOOLING));
  EXPECT_STREQ(jobs[1].pDocument, "two");
  // Starts at the second job and asks for up to five. Only one is left, so the count is 1 and not
  // the number asked.
  ASSERT_TRUE(EnumJobsA(h, 1, 5, 1, buf.data(), needed, &needed, &count));
  EXPECT_EQ(count, 1u);
  ClosePrinter(h);
}

TEST(SimSystem, UserNameAndMessageTexts) {
  sim::sys::SetUserName("Carol");
  char name[4];
  DWORD size = sizeof name;
  EXPECT_FALSE(GetUserNameA(name, &size));
  // Five letters and the zero: on failure the size tells what is needed. It must therefore be set
  // again before the next call.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char big[16];
  size = sizeof big;
  EXPECT_TRUE(GetUserNameA(big, &size));
  EXPECT_STREQ(big, "Carol");
  LPSTR text = nullptr;
  // With this flag the function allocates the text itself and takes the address of the pointer in
  // the place of a buffer, hence the cast. The caller frees it with LocalFree. The count leaves
  // out the terminating zero.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 5, 0x400,
                           reinterpret_cast<LPSTR>(&text), 0, nullptr),
            std::strlen("Access is denied.\r\n"));
  EXPECT_STREQ(text, "Access is denied.\r\n");
  LocalFree(text);
  // An unknown code returns 0 and allocates nothing, so there is no text to free, as the leak
  // check confirms.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 99999, 0x400,
                           reinterpret_cast<LPSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(sim::Leaks(), "");
}

TEST(SimSystem, ModuleFileNames) {
  HMODULE m = sim::sys::NewModule("C:\\x\\Lib.dll");
  char buf[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(m, buf, sizeof buf), 12u);
  EXPECT_STREQ(buf, "C:\\x\\Lib.dll");
  char small[5];
  // A result equal to the buffer's size is the sign of a cut name: four letters and the zero fill
  // the 5 bytes, while a name that fits returns its length alone, 12 above.
  EXPECT_EQ(GetModuleFileNameA(m, small, sizeof small), 5u);
  EXPECT_STREQ(small, "C:\\x");
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x1), buf, sizeof buf), 0u);
}

}  // namespace

namespace {

// A block is exactly the bytes asked, so a write past it is an overrun the
// address sanitizer reports, not a spare byte that hides it.
TEST(SimMemory, ABlockIsExactlyTheBytesAsked) {
  // Size 0 is included: it still gives a block, whose size is 0 and which has to be freed.
  for (SIZE_T bytes : {SIZE_T(0), SIZE_T(1), SIZE_T(7), SIZE_T(64)}) {
    for (UINT flags : {UINT(GMEM_FIXED), UINT(GHND)}) {
      HGLOBAL block = GlobalAlloc(flags, bytes);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(GlobalSize(block), bytes);
      // GlobalFree returns null on success and the handle on failure.
      EXPECT_EQ(GlobalFree(block), nullptr);
    }
  }
  // Shrunk where it lies (a fixed block cannot move), it is the new size.
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 16);
  ASSERT_EQ(GlobalReAlloc(fixed, 4, 0), fixed);
  EXPECT_EQ(GlobalSize(fixed), 4u);
  EXPECT_EQ(GlobalReAlloc(fixed, 16, 0), nullptr) << "a fixed block cannot grow";
  // The refused growth leaves the block as it was and still owned here, so it must be freed.
  GlobalFree(fixed);
  EXPECT_EQ(sim::Leaks(), "");
}

#if defined(__SANITIZE_ADDRESS__)
// What the spare byte used to hide: a terminating zero one past the block.
TEST(SimMemoryDeathTest, AZeroWrittenOnePastABlockIsAnOverrun) {
  // A shrunk size of 0 means the block is left as allocated. The zero is written at the index
  // GlobalSize reports, the first byte that no longer belongs to the block.
  auto write_past = [](UINT flags, SIZE_T bytes, SIZE_T shrunk) {
    HGLOBAL block = GlobalAlloc(flags, bytes);
    if (shrunk) block = GlobalReAlloc(block, shrunk, 0);
    char* text = static_cast<char*>(GlobalLock(block));
    const SIZE_T size = GlobalSize(block);
    std::memset(text, 'a', size);
    text[size] = 0;
    GlobalUnlock(block);
    GlobalFree(block);
  };
  EXPECT_DEATH(write_past(GMEM_FIXED, 12, 0), "heap-buffer-overflow");
  EXPECT_DEATH(write_past(GHND, 12, 0), "heap-buffer-overflow");
  // After the shrink from 12 to 5, text[5] still lies within the bytes first allocated. The
  // sanitizer may then report poisoned memory and not a heap overflow, so both words are accepted.
  EXPECT_DEATH(write_past(GMEM_FIXED, 12, 5), "use-after-poison|heap-buffer-overflow");
}
#endif

}  // namespace
