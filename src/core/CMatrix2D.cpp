// CMatrix2D: inversion, snapping and the right-multiplications used by the local transform.
#include "core/CMatrix2D.h"

#include <cmath>

namespace velmora {

namespace {
void snapValue(float& value) {
  // The threshold is 2^-23. For example, cos(90°) computed in double is about -4.4e-8, and it
  // becomes exactly 0.
  if (std::fabs(value) < CMatrix2D::kEpsilon) value = 0;
}
}  // namespace

void CMatrix2D::snap() {
  snapValue(a);
  snapValue(b);
  snapValue(tx);
  snapValue(c);
  snapValue(d);
  snapValue(ty);
}

CMatrix2D CMatrix2D::inverse(const CMatrix2D& m) {
  const float det = m.a * m.d - m.b * m.c;
  // Only an exactly zero determinant is rejected; a nearly singular matrix is still divided
  // through.
  if (det == 0) return m;
  // The linear part is the adjugate over the determinant, and the new translation is minus the
  // inverted linear part applied to (tx, ty).
  CMatrix2D r(m.d / det, -m.b / det, (m.b * m.ty - m.d * m.tx) / det, -m.c / det, m.a / det,
              (m.c * m.tx - m.a * m.ty) / det);
  r.snap();
  return r;
}

void CMatrix2D::translate(float x, float y) {
  // Right-multiplying by a translation moves the offset by the current linear part applied to (x,
  // y).
  tx = a * x + b * y + tx;
  ty = c * x + d * y + ty;
  snap();
}

void CMatrix2D::rotate(float degrees) {
  // Rotating the identity by 90 gives a = cos ≈ 0 (snapped to 0), b = -1, c = 1 and d = 0.
  const double theta = double(degrees / 180.0f * 3.1415927f);
  const double cs = std::cos(theta);
  const double sn = std::sin(theta);
  // All four values are computed before any is stored, because each one reads two of the old
  // elements.
  const float na = float(a * cs + b * sn);
  const float nb = float(b * cs - a * sn);
  const float nc = float(c * cs + d * sn);
  const float nd = float(d * cs - c * sn);
  a = na;
  b = nb;
  c = nc;
  d = nd;
  snap();
}

void CMatrix2D::scale(float xScale, float yScale) {
  // The x factor scales the first column (a, c) and the y factor the second column (b, d), as a
  // right-multiplication by diag(x, y) does.
  a *= xScale;
  c *= xScale;
  b *= yScale;
  d *= yScale;
  snap();
}

void CMatrix2D::mirror(bool horizontal, bool vertical) {
  if (horizontal) {
    // This negates the first column, the same as scale(-1, 1); the vertical case below negates the
    // second column.
    a = -a;
    c = -c;
    snap();
  }
  if (vertical) {
    b = -b;
    d = -d;
    snap();
  }
}

bool CMatrix2D::differs(const CMatrix2D& o) const {
  return std::fabs(a - o.a) >= kEpsilon || std::fabs(b - o.b) >= kEpsilon ||
         std::fabs(tx - o.tx) >= kEpsilon || std::fabs(c - o.c) >= kEpsilon ||
         std::fabs(d - o.d) >= kEpsilon || std::fabs(ty - o.ty) >= kEpsilon;
}

bool CMatrix2D::sameLinearPart(const CMatrix2D& o) const {
  return std::fabs(a - o.a) < kEpsilon && std::fabs(b - o.b) < kEpsilon && std::fabs(c - o.c) < kEpsilon &&
         std::fabs(d - o.d) < kEpsilon;
}

CMatrix2D CMatrix2D::operator*(const CMatrix2D& r) const {
  // The product applies right first and then this matrix to a point.
  return CMatrix2D(a * r.a + b * r.c, a * r.b + b * r.d, a * r.tx + b * r.ty + tx, c * r.a + d * r.c,
                   c * r.b + d * r.d, c * r.tx + d * r.ty + ty);
}

}  // namespace velmora
