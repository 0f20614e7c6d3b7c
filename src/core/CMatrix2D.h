// CMatrix2D: a 2-D affine transform x' = a*x + b*y + tx, y' = c*x + d*y + ty, stored
// row-major as six floats. Composition steps snap elements closer to 0 than 2^-23 to
// exactly 0, so right angles and identities stay exact.
#pragma once

#include "core/TPoint.h"

namespace velmora {

class CMatrix2D {
 public:
  static constexpr float kEpsilon = 1.1920929e-7f;

  float a = 1, b = 0, tx = 0, c = 0, d = 1, ty = 0;

  CMatrix2D() = default;
  CMatrix2D(float pa, float pb, float ptx, float pc, float pd, float pty)
      : a(pa), b(pb), tx(ptx), c(pc), d(pd), ty(pty) {}

  // The inverse of source; a singular matrix is returned unchanged.
  static CMatrix2D inverse(const CMatrix2D& source);

  void snap();
  // Right-multiplications: the new step is applied to points before the existing ones.
  void translate(float x, float y);
  void rotate(float degrees);
  void scale(float xScale, float yScale);
  void mirror(bool horizontal, bool vertical);

  // Any element differs by at least 2^-23.
  bool differs(const CMatrix2D& other) const;
  // a, b, c and d each within 2^-23; the translation is ignored.
  bool sameLinearPart(const CMatrix2D& other) const;
  bool isIdentityLinear() const { return a == 1 && b == 0 && c == 0 && d == 1; }

  TPoint<float> apply(float x, float y) const { return {a * x + b * y + tx, c * x + d * y + ty}; }
  CMatrix2D operator*(const CMatrix2D& right) const;
};

}  // namespace velmora
