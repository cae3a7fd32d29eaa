#pragma once

// Real roots of polynomials of degree 1 to 3, for the AI's ballistic solver.

#include <vector>

namespace math {

// Appends the real roots of c0 + c1·x + c2·x² + c3·x³ (coefficients lowest
// degree first) to roots. Trailing zero top coefficients are dropped first;
// degree 0 or above 3 gives no roots. The order is fixed: degree 2 gives
// (-c1 - √disc)/(2·c2) before (√disc - c1)/(2·c2) (one root when the
// discriminant is below 0.00001); degree 3 (Cardano on the cubic reduced by
// x = y - c2/(3·c3)) gives one root when the reduced discriminant exceeds
// 1e-10, else three, the cube-root branches taken in turn.
void solvePolynomial(const std::vector<float>& coefficients, std::vector<float>& roots);

} // namespace math
