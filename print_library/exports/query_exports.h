// The six settings queries: which margins, paper, orientation, copies and
// printer the next request uses when its caller passes none. Each answers
// from the remembered settings and, where they are unset, fetches the value
// from its home and remembers it. Output buffers have no size: they receive
// exactly the text and its terminating zero.
#pragma once

#include "print_library/exports/korvel_exports.h"
