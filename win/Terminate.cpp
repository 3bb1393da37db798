// The handler that ends a Windows program when an exception leaves
// everything that could catch it (std::terminate).
//
// libstdc++'s own handler writes the exception's type, demangled, to the
// standard error stream, which a GUI program does not have; its demangler
// and the printf that demangler calls come to about 75 KB in every
// slideshow's player. This definition takes the place of libstdc++'s when
// the program is linked (its object in the library is then never pulled
// in): it names the type, undemangled, to a debugger, and aborts as the
// other does.

#include <windows.h>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  OutputDebugStringA("terminate called");
  if (const std::type_info* type = abi::__cxa_current_exception_type()) {
    OutputDebugStringA(" after throwing an instance of ");
    OutputDebugStringA(type->name());
  }
  OutputDebugStringA("\n");
  std::abort();
}

}  // namespace __gnu_cxx
