#include "calc/sequence_matrices.h"

#include "calc/complex_kernels.h"

namespace torvela {
namespace {

using Row = std::array<Complex, 3>;

// The matrices are written here by rows and stored by columns.
ComplexMatrix3 fromRows(const Row& row1, const Row& row2, const Row& row3) {
  const std::array<Row, 3> rows{row1, row2, row3};
  ComplexMatrix3 m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = rows[i - 1][j - 1];
  return m;
}

constexpr Complex zero{0.0f, 0.0f};
constexpr Complex one{1.0f, 0.0f};
constexpr Complex third{0.33333f, 0.0f};

}  // namespace

const ComplexMatrix3 rotationR = fromRows({zero, one, zero}, {zero, zero, one}, {one, zero, zero});

const ComplexMatrix3 rotationRTransposed = fromRows({zero, zero, one}, {one, zero, zero}, {zero, one, zero});

const ComplexMatrix3 sequenceAInverse =
    fromRows({third, third, third}, {third, {-0.1667f, 0.2887f}, {-0.1667f, -0.2887f}},
             {third, {-0.1667f, -0.2887f}, {-0.1667f, 0.2887f}});

const ComplexMatrix3 sequenceA =
    fromRows({one, one, one}, {one, {-0.5f, -0.8660f}, {-0.5f, 0.8660f}}, {one, {-0.5f, 0.8660f}, {-0.5f, -0.8660f}});

ComplexMatrix3 product(const ComplexMatrix3& a, const ComplexMatrix3& b) {
  ComplexMatrix3 c;
  complexProduct3(a.data(), b.data(), c.data(), ComplexMatrix3::leadingDimension);
  return c;
}

}  // namespace torvela
