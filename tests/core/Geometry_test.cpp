// Rectangles with inclusive edges and the affine matrix: setters, inversion, snapping.
#include <gtest/gtest.h>

#include "core/CMatrix2D.h"
#include "core/TRect.h"

namespace velmora {
namespace {

// The arguments are left, top, width and height, and right and bottom are the last pixels inside:
// 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
TEST(TRect, EdgesAreInclusiveAndSettersKeepTheRelation) {
  TRect<int> r(10, 20, 100, 50);
  EXPECT_EQ(r.right, 109);
  EXPECT_EQ(r.bottom, 69);
  EXPECT_EQ(r.area(), 5000);

  // setLeft(0) with right kept at 109 gives width 109 - 0 + 1 = 110.
  r.setLeft(0);  // moves the left edge, keeps right
  EXPECT_EQ(r.width, 110);
  EXPECT_EQ(r.right, 109);
  r.setLeft(5, true);  // keeps width, moves right
  EXPECT_EQ(r.right, 114);
  EXPECT_EQ(r.width, 110);
  // Keeping width 110, right 20 puts left at 20 - 110 + 1 = -89; setRight(30) then keeps left, so
  // width is 30 + 89 + 1 = 120.
  r.setRight(20, true);
  EXPECT_EQ(r.left, -89);
  r.setRight(30);
  EXPECT_EQ(r.width, 120);
  // Keeping height 50, bottom 10 puts top at 10 - 50 + 1 = -39; setTop(0) keeps bottom 10, so
  // height is 11; setHeight(4) keeps top, so bottom is 3.
  r.setBottom(10, true);
  EXPECT_EQ(r.top, -39);
  r.setTop(0);
  EXPECT_EQ(r.height, 11);
  r.setHeight(4);
  EXPECT_EQ(r.bottom, 3);
}

TEST(TRect, IntersectionAndContainment) {
  const TRect<int> a(0, 0, 10, 10), b(5, 8, 10, 10), c(10, 0, 5, 5);
  // a spans columns and rows 0..9 and b spans 5..14 by 8..17, so they share columns 5..9 (width 5)
  // and rows 8..9 (height 2).
  EXPECT_EQ(a.intersection(b), TRect<int>(5, 8, 5, 2));
  EXPECT_FALSE(a.intersects(c));  // touching at column 10 is outside a
  EXPECT_TRUE(a.intersection(c).isZero());
  EXPECT_TRUE(a.contains(TPoint<int>(9, 9)));
  EXPECT_FALSE(a.contains(TPoint<int>(10, 9)));
  EXPECT_TRUE(a.contains(TRect<int>(2, 2, 8, 8)));
  EXPECT_FALSE(a.contains(TRect<int>(2, 2, 9, 8)));
}

TEST(CMatrix2D, InverseUndoesTheTransformAndKeepsSingularMatrices) {
  CMatrix2D m;
  m.translate(30, -7);
  m.rotate(33);
  m.scale(2, 0.5f);
  const CMatrix2D inv = CMatrix2D::inverse(m);
  const TPoint<float> p = m.apply(12.5f, -3);
  const TPoint<float> back = inv.apply(p.x, p.y);
  EXPECT_NEAR(back.x, 12.5f, 1e-4);
  EXPECT_NEAR(back.y, -3.0f, 1e-4);

  const CMatrix2D singular(1, 2, 3, 2, 4, 5);
  // A matrix that cannot be inverted comes back from inverse() unchanged.
  EXPECT_FALSE(CMatrix2D::inverse(singular).differs(singular));
}

TEST(CMatrix2D, RightAnglesSnapToExactZeros) {
  CMatrix2D m;
  m.rotate(90);
  // The float cosine of 90° is not exactly 0, so rotate() must snap these terms for exact
  // comparisons to hold.
  EXPECT_EQ(m.a, 0.0f);
  EXPECT_EQ(m.d, 0.0f);
  EXPECT_EQ(m.b, -1.0f);
  EXPECT_EQ(m.c, 1.0f);
  // Positive angles turn clockwise on a y-down screen: +x goes to +y.
  const TPoint<float> p = m.apply(1, 0);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 1.0f);
}

TEST(CMatrix2D, ComparisonsUseTheTolerance) {
  const CMatrix2D m(1, 0, 5, 0, 1, 7);
  CMatrix2D n = m;
  n.tx += 1e-8f;
  EXPECT_FALSE(m.differs(n));
  n.tx = 6;
  EXPECT_TRUE(m.differs(n));
  // A translation of 6 instead of 5 differs, but the linear part still matches; a change of 0.001
  // in a is beyond the tolerance.
  EXPECT_TRUE(m.sameLinearPart(n));
  n.a = 1.001f;
  EXPECT_FALSE(m.sameLinearPart(n));
}

}  // namespace
}  // namespace velmora
