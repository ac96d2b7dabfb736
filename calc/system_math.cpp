#include "calc/system_math.h"

#include <cmath>

#if defined(__GLIBC__) && __has_include(<gnu/lib-names.h>)
#define TORVELA_MATH_LOADED_LATE 1
#include <dlfcn.h>
#include <gnu/lib-names.h>

#include <stdexcept>
#include <string>
#endif

namespace torvela::fmath {
namespace {

#ifdef TORVELA_MATH_LOADED_LATE

template <class Function>
void resolve(void* library, const char* name, Function& function) {
  void* address = ::dlsym(library, name);
  if (address == nullptr) throw std::runtime_error(std::string(LIBM_SO) + ": no function " + name);
  function = reinterpret_cast<Function>(address);
}

SystemMath load() {
  void* library = ::dlopen(LIBM_SO, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(::dlerror());
  SystemMath math{};
  resolve(library, "log", math.log);
  resolve(library, "sin", math.sin);
  resolve(library, "cos", math.cos);
  resolve(library, "sinh", math.sinh);
  resolve(library, "cosh", math.cosh);
  resolve(library, "pow", math.pow);
  resolve(library, "hypot", math.hypot);
  resolve(library, "atan2", math.atan2);
  resolve(library, "csqrt", math.csqrt);
  return math;  // the library stays loaded until the process ends
}

#else

SystemMath load() {
  return {[](double x) { return std::log(x); },
          [](double x) { return std::sin(x); },
          [](double x) { return std::cos(x); },
          [](double x) { return std::sinh(x); },
          [](double x) { return std::cosh(x); },
          [](double x, double y) { return std::pow(x, y); },
          [](double x, double y) { return std::hypot(x, y); },
          [](double y, double x) { return std::atan2(y, x); },
          [](CComplex z) { return __builtin_csqrt(z); }};
}

#endif

}  // namespace

const SystemMath& systemMath() {
  static const SystemMath math = load();
  return math;
}

}  // namespace torvela::fmath
