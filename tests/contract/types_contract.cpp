// The platform's types as wide as the platform makes them: fixed at 32 bits
// where Windows fixes them (LONG, DWORD, HRESULT: 32 bits in a 64-bit
// process too), pointer-sized where Windows makes them pointer-sized (window
// longs, dialog results, message parameters, timer ids, handles). The native
// build runs on x86_64, so the simulation is held to the 64-bit platform; the
// Wine hosts hold the same cases to x86 and x64.
#include <type_traits>

#include "tests/contract/contract.h"

CONTRACT(fixed_width_types_are_32_bits_and_pointer_sized_ones_a_pointer_wide) {
  CHECK_EQ(4u, sizeof(LONG));
  CHECK_EQ(4u, sizeof(ULONG));
  CHECK_EQ(4u, sizeof(DWORD));
  CHECK_EQ(4u, sizeof(HRESULT));
  CHECK_EQ(4u, sizeof(BOOL));
  CHECK_EQ(4u, sizeof(UINT));
  CHECK_EQ(4u, sizeof(INT));
  CHECK_EQ(4u, sizeof(COLORREF));
  CHECK_EQ(2u, sizeof(WORD));
  CHECK_EQ(1u, sizeof(BYTE));
  // A wide character is a UTF-16 code unit: 16 bits, unsigned, in every
  // bitness (the host's own wchar_t may be 32 bits).
  CHECK_EQ(2u, sizeof(WCHAR));
  CHECK_EQ(2u, sizeof(OLECHAR));
  CHECK(!std::is_signed<WCHAR>::value);
  const size_t pointer = sizeof(void*);
  CHECK_EQ(pointer, sizeof(LONG_PTR));
  CHECK_EQ(pointer, sizeof(ULONG_PTR));
  CHECK_EQ(pointer, sizeof(INT_PTR));
  CHECK_EQ(pointer, sizeof(UINT_PTR));
  CHECK_EQ(pointer, sizeof(DWORD_PTR));
  CHECK_EQ(pointer, sizeof(SIZE_T));
  CHECK_EQ(pointer, sizeof(WPARAM));
  CHECK_EQ(pointer, sizeof(LPARAM));
  CHECK_EQ(pointer, sizeof(LRESULT));
  CHECK_EQ(pointer, sizeof(HANDLE));
  CHECK_EQ(pointer, sizeof(HWND));
  CHECK_EQ(pointer, sizeof(HKEY));
  CHECK_EQ(pointer, sizeof(HINSTANCE));
  CHECK_EQ(pointer, sizeof(HGLOBAL));
  // LPARAM, LRESULT and the _PTR integers of the signed kinds are signed;
  // WPARAM and the unsigned ones are not.
  CHECK(std::is_signed<LPARAM>::value);
  CHECK(std::is_signed<LRESULT>::value);
  CHECK(std::is_signed<LONG_PTR>::value);
  CHECK(std::is_signed<INT_PTR>::value);
  CHECK(!std::is_signed<WPARAM>::value);
  CHECK(!std::is_signed<UINT_PTR>::value);
  CHECK(!std::is_signed<ULONG_PTR>::value);
  CHECK(std::is_signed<LONG>::value);
  CHECK(!std::is_signed<DWORD>::value);
}

// The records that travel between 32-bit and 64-bit code keep their sizes.
CONTRACT(geometry_records_have_the_same_size_in_both_bitnesses) {
  CHECK_EQ(16u, sizeof(RECT));
  CHECK_EQ(8u, sizeof(POINT));
  CHECK_EQ(8u, sizeof(SIZE));
}
