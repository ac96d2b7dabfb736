#include "calc/complex_kernels.h"

#include <cmath>

namespace torvela {
namespace {

using rio::Complex;

ExtendedComplex extendedProduct(Complex a, Complex b) { return extend(a) * extend(b); }

}  // namespace

void complexProduct3(const Complex* a, const Complex* b, Complex* c, int ldB) {
  // Unrolled whole: the loops cost a third of the product otherwise.
  for (int p = 0; p < 9; ++p) c[p] = Complex{};
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      Complex& target = c[i + 3 * j];
      long double re = target.re, im = target.im;
#pragma GCC unroll 3
      for (int k = 0; k < 3; ++k) {
        const Complex x = a[i + 3 * k];
        const Complex y = b[k + ldB * j];
        re += static_cast<long double>(x.re) * y.re - static_cast<long double>(x.im) * y.im;
        im += static_cast<long double>(x.re) * y.im + static_cast<long double>(x.im) * y.re;
      }
      target = {static_cast<float>(re), static_cast<float>(im)};
    }
  }
}

void complexClear(Complex* m, int n) {
  for (int p = 0; p < n * n; ++p) m[p] = Complex{};
}

ExtendedComplex scaledDivide(ExtendedComplex numerator, Complex divisor) {
  const long double x = divisor.re, y = divisor.im;
  if (std::fabs(divisor.im) > std::fabs(divisor.re)) {
    const long double r = x / y;
    const long double d = y + x * r;
    return {(numerator.re * r + numerator.im) / d, (numerator.im * r - numerator.re) / d};
  }
  const long double r = y / x;
  const long double d = x + y * r;
  return {(numerator.re + numerator.im * r) / d, (numerator.im - numerator.re * r) / d};
}

void complexInvert(Complex* m, int ld, int n) {
  if (n < 1 || n > ld) return;
  auto at = [m, ld](int i, int j) -> Complex& { return m[i + ld * j]; };
  for (int pivot = 0; pivot < n; ++pivot) {
    const Complex p = roundToFloat(scaledDivide({1.0L, 0.0L}, at(pivot, pivot)));
    at(pivot, pivot) = {1.0f, 0.0f};
    for (int l = 0; l < n; ++l) at(l, pivot) = roundToFloat(extendedProduct(p, at(l, pivot)));
    for (int k = 0; k < n; ++k) {
      if (k == pivot) continue;
      const Complex t = at(pivot, k);
      at(pivot, k) = Complex{};
      for (int l = 0; l < n; ++l) {
        const ExtendedComplex product = extendedProduct(t, at(l, pivot));
        Complex& element = at(l, k);
        element = roundToFloat({element.re - product.re, element.im - product.im});
      }
    }
  }
}

void kronEliminate(Complex* m, int ld, int n, int kept) {
  if (kept < 1 || kept >= n || n > ld) return;
  auto at = [m, ld](int i, int j) -> Complex& { return m[i + ld * j]; };
  for (int k = n - 1; k >= kept; --k) {
    const Complex pivot = at(k, k);
    for (int r = 0; r < k; ++r) {
      for (int c = 0; c < k; ++c) {
        const ExtendedComplex q = scaledDivide(extendedProduct(at(r, k), at(k, c)), pivot);
        Complex& element = at(r, c);
        element = roundToFloat({element.re - q.re, element.im - q.im});
      }
    }
  }
}

}  // namespace torvela
