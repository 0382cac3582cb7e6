// COM as the browser host dialog relies on it: a thread's first
// initialisation chooses its apartment, a later one of the same kind is
// counted (S_FALSE) and one of the other kind refused (RPC_E_CHANGED_MODE,
// counting for nothing), so only a successful one is to be balanced; a class
// no one registered makes no object; strings and variants own their text.
#include "tests/contract/contract.h"

namespace {

// A class that no one registers.
const CLSID kNoSuchClass = {0x5e1f0c2a, 0x77d4, 0x4f0e, {0x9a, 0x3b, 0x61, 0x2c, 0x0d, 0x44, 0x8e, 0x19}};

constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154u);  // REGDB_E_CLASSNOTREG

HRESULT MakeObject(REFCLSID clsid) {
  void* object = nullptr;
  const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
  if (object) static_cast<IUnknown*>(object)->Release();
  return hr;
}

}  // namespace

CONTRACT(com_on_a_multithreaded_thread_refuses_a_single_threaded_initialisation) {
  HRESULT first = E_FAIL, refused = E_FAIL, ole = E_FAIL, again = E_FAIL, still = E_FAIL, after = E_FAIL;
  rig::OnNewThread([&] {
    first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    refused = CoInitialize(nullptr);
    ole = OleInitialize(nullptr);
    // The refusals counted for nothing: one uninitialisation balances the one
    // that succeeded, and the apartment goes with it.
    again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    still = CoInitialize(nullptr);  // the multithreaded apartment is still there
    CoUninitialize();
    after = CoInitialize(nullptr);  // gone: any kind may be chosen now
    if (SUCCEEDED(after)) CoUninitialize();
  });
  CHECK_EQ(S_OK, first);
  CHECK_EQ(RPC_E_CHANGED_MODE, refused);
  CHECK_EQ(RPC_E_CHANGED_MODE, ole);
  CHECK_EQ(S_FALSE, again);
  CHECK_EQ(RPC_E_CHANGED_MODE, still);
  CHECK_EQ(S_OK, after);
}

CONTRACT(com_balanced_pair_leaves_the_thread_as_it_was) {
  HRESULT outer = E_FAIL, inner = E_FAIL, kept = E_FAIL, mode_free = E_FAIL;
  rig::OnNewThread([&] {
    outer = CoInitialize(nullptr);
    inner = CoInitialize(nullptr);  // counted: the thread already has its apartment
    CoUninitialize();
    // The first still holds: a multithreaded one is refused.
    kept = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    // Balanced: the thread has no apartment, so the other kind may be chosen.
    mode_free = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(mode_free)) CoUninitialize();
  });
  CHECK_EQ(S_OK, outer);
  CHECK_EQ(S_FALSE, inner);
  CHECK_EQ(RPC_E_CHANGED_MODE, kept);
  CHECK_EQ(S_OK, mode_free);
}

CONTRACT(com_object_of_a_class_no_one_registered_is_not_made) {
  HRESULT unknown_class = S_OK;
  rig::OnNewThread([&] {
    if (SUCCEEDED(CoInitialize(nullptr))) {
      unknown_class = MakeObject(kNoSuchClass);
      CoUninitialize();
    }
  });
  CHECK_EQ(kClassNotRegistered, unknown_class);
}

// No object, not even of a class no one registered, is made on a thread
// that has not initialised COM: the thread's state is asked first.
CONTRACT(com_object_on_a_thread_without_com_is_not_made) {
  HRESULT uninitialised = S_OK;
  rig::OnNewThread([&] { uninitialised = MakeObject(kNoSuchClass); });
  CHECK_EQ(static_cast<HRESULT>(0x800401F0u), uninitialised);  // CO_E_NOTINITIALIZED
}

CONTRACT(bstr_and_variant_own_their_text) {
  const OLECHAR text[] = {'p', 'a', 'g', 'e', 0};
  BSTR copy = SysAllocString(text);
  REQUIRE(copy != nullptr);
  CHECK(copy != text);
  CHECK_EQ(0, std::memcmp(copy, text, sizeof text));
  // The length in bytes stands before the characters (their terminator not
  // counted): two bytes a character.
  CHECK_EQ(8u, reinterpret_cast<const UINT*>(copy)[-1]);
  CHECK(SysAllocString(nullptr) == nullptr);
  VARIANT v;
  VariantInit(&v);
  CHECK_EQ(static_cast<VARTYPE>(VT_EMPTY), v.vt);
  v.vt = VT_BSTR;
  v.bstrVal = copy;
  // Clearing frees the string it held and leaves the variant empty.
  CHECK_EQ(S_OK, VariantClear(&v));
  CHECK_EQ(static_cast<VARTYPE>(VT_EMPTY), v.vt);
  SysFreeString(nullptr);  // nothing to free
}
