#include "platform/sim/sim_ole.h"

#include "platform/sim/sim_core.h"

namespace {

struct Ole {
  int com = 0;
  int ole = 0;
  HRESULT init_result = S_OK;
};

// COM state is per thread on Windows.
thread_local Ole t_ole;
HRESULT g_init_result = S_OK;

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      t_ole = Ole();
      g_init_result = S_OK;
    });
  }
} reset_hook;

}  // namespace

HRESULT CoInitialize(LPVOID reserved) {
  (void)reserved;
  if (sim::Enter("CoInitialize")) return E_FAIL;
  if (FAILED(g_init_result)) return g_init_result;
  ++t_ole.com;
  return t_ole.com == 1 ? S_OK : S_FALSE;
}

void CoUninitialize(void) {
  sim::Enter("CoUninitialize");
  if (t_ole.com > 0) --t_ole.com;
}

HRESULT OleInitialize(LPVOID reserved) {
  (void)reserved;
  if (sim::Enter("OleInitialize")) return E_FAIL;
  if (FAILED(g_init_result)) return g_init_result;
  ++t_ole.com;
  ++t_ole.ole;
  return t_ole.ole == 1 ? S_OK : S_FALSE;
}

void OleUninitialize(void) {
  sim::Enter("OleUninitialize");
  if (t_ole.ole > 0) {
    --t_ole.ole;
    if (t_ole.com > 0) --t_ole.com;
  }
}

namespace sim {
namespace ole {
int ComDepth() { return t_ole.com; }
int OleDepth() { return t_ole.ole; }
void SetInitResult(HRESULT result) { g_init_result = result; }
}  // namespace ole
}  // namespace sim
