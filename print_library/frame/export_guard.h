// Keeps exceptions from crossing an export: the body's result, or `failure`
// when anything was thrown.
#pragma once

template <typename R, typename Body>
R GuardedExport(R failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void GuardedExportVoid(Body body) noexcept {
  try {
    body();
  } catch (...) {
  }
}
