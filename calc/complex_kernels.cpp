#include "calc/complex_kernels.h"

#include <cmath>

// The two parts of an element are stored one by one, each straight from the
// extended register it is rounded from; packing them into one vector store
// first would take each part through memory twice.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

namespace torvela {
namespace {

using rio::Complex;

// Each part of value rounded to a float, stored straight into target: no
// whole Complex is formed on the way.
inline void store(Complex& target, ExtendedComplex value) {
  target.re = static_cast<float>(value.re);
  target.im = static_cast<float>(value.im);
}

// element -= value, the difference in extended precision, each part rounded once.
inline void subtract(Complex& element, ExtendedComplex value) {
  element.re = static_cast<float>(element.re - value.re);
  element.im = static_cast<float>(element.im - value.im);
}

}  // namespace

void complexProduct3(const Complex* a, const Complex* b, Complex* c, int ldB) {
  // Unrolled whole: the loops cost a third of the product otherwise. Each
  // sum starts from +0, the cleared element it replaces.
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      long double re = 0.0L, im = 0.0L;
#pragma GCC unroll 3
      for (int k = 0; k < 3; ++k) {
        const Complex x = a[i + 3 * k];
        const Complex y = b[k + ldB * j];
        re += static_cast<long double>(x.re) * y.re - static_cast<long double>(x.im) * y.im;
        im += static_cast<long double>(x.re) * y.im + static_cast<long double>(x.im) * y.re;
      }
      store(c[i + 3 * j], {re, im});
    }
  }
}

void complexClear(Complex* m, int n) {
  for (int p = 0; p < n * n; ++p) m[p] = Complex{};
}

void complexInvert(Complex* m, int ld, int n) {
  if (n < 1 || n > ld) return;
  for (int pivot = 0; pivot < n; ++pivot) {
    Complex* const pivotColumn = m + ld * pivot;
    const Complex p = roundToFloat(scaledDivide({1.0L, 0.0L}, pivotColumn[pivot]));
    pivotColumn[pivot] = {1.0f, 0.0f};
    for (int l = 0; l < n; ++l) store(pivotColumn[l], extend(p) * extend(pivotColumn[l]));
    for (int k = 0; k < n; ++k) {
      if (k == pivot) continue;
      Complex* const column = m + ld * k;
      const Complex t = column[pivot];
      column[pivot] = Complex{};
      for (int l = 0; l < n; ++l) subtract(column[l], extend(t) * extend(pivotColumn[l]));
    }
  }
}

// The pivot divides every update of its step: prepared once per step.
void kronEliminate(Complex* m, int ld, int n, int kept) {
  if (kept < 1 || kept >= n || n > ld) return;
  for (int k = n - 1; k >= kept; --k) {
    const Complex* const pivotColumn = m + ld * k;
    const ScaledDivisor pivot = prepareDivisor(pivotColumn[k]);
    for (int r = 0; r < k; ++r) {
      const ExtendedComplex left = extend(pivotColumn[r]);
      for (int c = 0; c < k; ++c) {
        subtract(m[r + ld * c], divide(left * extend(m[k + ld * c]), pivot));
      }
    }
  }
}

}  // namespace torvela
