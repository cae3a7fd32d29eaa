#!/usr/bin/python3
"""Builds tests/fixtures/math/polynomial_roots.txt: polynomials made from
chosen real roots (times a factor, and for cubics with one real root times a
quadratic without real roots), so every expected root is exact. A line:
c0 c1 c2 c3 count root... (roots ascending; the order the solver gives is
tested in code).

    python3 polynomial_roots.py > ../../../fixtures/math/polynomial_roots.txt
"""


def mul(p, q):
    out = [0.0] * (len(p) + len(q) - 1)
    for i, a in enumerate(p):
        for j, b in enumerate(q):
            out[i + j] += a * b
    return out


def line(coeffs, roots):
    c = list(coeffs) + [0.0] * (4 - len(coeffs))
    r = sorted(roots)
    print(" ".join(repr(float(v)) for v in c + [len(r)] + r + [0.0] * (3 - len(r))))


print("# c0 c1 c2 c3 count r1 r2 r3 (unused roots 0)")
# Degree 1.
for scale, r in ((1.0, 2.5), (-3.0, -4.0), (0.5, 0.0)):
    line([-scale * r, scale], [r])
# Degree 2: two roots.
for scale, a, b in ((1.0, -1.0, 3.0), (2.0, 0.5, 7.25), (-1.5, -6.0, -2.0), (4.0, 0.0, 10.0)):
    line([scale * v for v in mul([-a, 1.0], [-b, 1.0])], [a, b])
# Degree 2: a double root and none.
line([9.0, -6.0, 1.0], [3.0])
line([5.0, 0.0, 1.0], [])
# Degree 3: three distinct roots.
for scale, roots in ((1.0, (-2.0, 1.0, 4.0)), (0.25, (0.5, 3.0, 12.0)), (-2.0, (-7.0, -1.0, 0.0)),
                     (3.0, (1.0, 2.0, 3.0))):
    p = [scale]
    for r in roots:
        p = mul(p, [-r, 1.0])
    line(p, list(roots))
# Degree 3: one real root (times x² + bx + c with b² < 4c).
for scale, r, b, c in ((1.0, 2.0, 1.0, 1.0), (5.0, -3.5, 0.0, 4.0), (-0.5, 10.0, -2.0, 5.0)):
    line([scale * v for v in mul([-r, 1.0], [c, b, 1.0])], [r])
