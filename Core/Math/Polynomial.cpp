/*
 * Finds real roots in closed form by degree, after trimming a copy of the coefficients so that the
 * last one left is a non-zero divisor. Roots are appended, so earlier contents of the output stay.
 */
#include "Core/Math/Polynomial.h"

#include <cmath>

namespace math {

void solvePolynomial(const std::vector<float>& coefficients, std::vector<float>& roots)
{
    std::vector<float> c(coefficients);
    while (!c.empty() && c.back() == 0.0f)
        c.pop_back();
    const std::size_t degree = c.empty() ? 0 : c.size() - 1;

    if (degree == 1) {
        roots.push_back(-c[0] / c[1]);
        return;
    }
    if (degree == 2) {
        // For {6, -5, 1} the discriminant is 1 and the roots are 2, then 3.
        const float disc = c[1] * c[1] - 4.0f * c[0] * c[2];
        if (disc < 0.0f)
            return;
        if (disc < 0.00001f) {
            roots.push_back(-c[1] / (2.0f * c[2]));
            return;
        }
        const float s = std::sqrt(disc);
        roots.push_back((-c[1] - s) / (2.0f * c[2]));
        roots.push_back((s - c[1]) / (2.0f * c[2]));
        return;
    }
    if (degree != 3)
        return;

    // Monic form x³ + a·x² + b·x + d, then y³ + p·y + q with x = y - a/3.
    const double a = double(c[2]) / c[3];
    // The cubic is worked in double, as the sums below can cancel heavily.
    const double b = double(c[1]) / c[3];
    const double d = double(c[0]) / c[3];
    const double p = b - a * a / 3.0;
    const double q = 2.0 * a * a * a / 27.0 - a * b / 3.0 + d;
    const double disc = q * q / 4.0 + p * p * p / 27.0;
    const double shift = a / 3.0;

    if (disc > 1e-10) {
        const double s = std::sqrt(disc);
        const double y = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s);
        roots.push_back(float(y - shift));
        return;
    }
    // u = cube root of (-q/2 + i·√(-disc)); the roots are 2·Re(u·ω^k).
    const double im = std::sqrt(disc < 0.0 ? -disc : 0.0);
    // {-6, 11, -6, 1} gives p = -1, q = 0 and shift -2; the angles 30, 150 and 270 degrees yield
    // 3, 1, 2, so the roots are not sorted.
    const double radius = std::cbrt(std::sqrt(q * q / 4.0 + im * im));
    const double angle = std::atan2(im, -q / 2.0) / 3.0;
    const double third = 2.0 * 3.14159265358979323846 / 3.0;
    for (int k = 0; k < 3; ++k)
        roots.push_back(float(2.0 * radius * std::cos(angle + k * third) - shift));
}

} // namespace math
