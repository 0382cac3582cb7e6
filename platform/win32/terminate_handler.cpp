// The terminate handler of the release binaries. The compiler runtime's own
// writes the type of an uncaught exception, demangled, to the standard error
// stream and then aborts; a GUI program or a library has no such stream to
// show it on, and the demangler it needs is some 46 KB of every binary. This
// one, linked in its place, aborts the same way without the message. No
// exception is meant to get this far: the exports and the program's entry
// catch everything.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
