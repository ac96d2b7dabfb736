// The handler that std::terminate calls by default, for builds that link the
// compiler's C++ run-time into the program. The run-time's own handler names
// the exception's type through its demangler, and with it come 40 KB of code
// and relocated tables that the loader maps and relocates at every start of
// the program, which uses them nowhere else. This one reports the exception
// as the program reports any other failure and aborts as the run-time's does.

#include "driver/program.h"

namespace __gnu_cxx {  // NOLINT: the name the run-time's default handler has

void __verbose_terminate_handler();  // NOLINT
void __verbose_terminate_handler() { torvela::reportTerminationAndAbort(); }  // NOLINT

}  // namespace __gnu_cxx
