// The full-window player: letterboxing, frames by their presentation time, the end,
// files FFmpeg cannot play.
#include "video/CMoviePlayer.h"

#include <gtest/gtest.h>

#include "VideoTestSupport.h"
#include "render/CSurface.h"

namespace velmora::test {
namespace {

// Shares a temp folder, the output surface, the clock read by the player's lambda and a finish
// counter.
class MoviePlayerTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::shared_ptr<CSurface> surface = std::make_shared<CSurface>();
  std::uint32_t now = 300;
  int finishes = 0;
};

TEST_F(MoviePlayerTest, LetterboxesTheMovieAndShowsFramesAtTheirTime) {
  TTheoraSpec spec;
  spec.width = 64;
  spec.height = 32;
  // The last two arguments set the output size: the surface becomes 100 x 100 whatever the movie's
  // own size.
  CMoviePlayer movie([this] { return now; }, 100, 100);
  movie.setFinishHandler([this] { ++finishes; });
  ASSERT_FALSE(
      movie.open(surface, openFile(folder.write("m.ogv", makeTheora(spec, {kRed, kGreen, kBlue}))), false))
      << movie.error();
  EXPECT_EQ(surface->getWidth(), 100);
  EXPECT_EQ(surface->getHeight(), 100);
  // 64 x 32 scaled to 100 x 50, centred: bars above and below.
  EXPECT_TRUE(near(pixelAt(*surface, 50, 10), kBlack, 0));
  EXPECT_TRUE(near(pixelAt(*surface, 50, 90), kBlack, 0));
  EXPECT_TRUE(near(pixelAt(*surface, 50, 50), kRed));
  EXPECT_EQ(pixelAt(*surface, 50, 50).a, 255);
  const struct {
    std::uint32_t time;
    TRgb colour;
  } steps[] = {{300, kRed}, {399, kRed}, {400, kGreen}, {599, kBlue}};
  for (const auto& step : steps) {
    now = step.time;
    movie.update();
    EXPECT_TRUE(near(pixelAt(*surface, 50, 50), step.colour)) << step.time;
  }
  EXPECT_EQ(finishes, 0);
  // At 600 the third frame ends, so the finish handler runs once and playback stops; the update
  // after it does not fire again.
  now = 600;
  movie.update();
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(movie.isPlaying());
  movie.update();
  EXPECT_EQ(finishes, 1);
}

TEST_F(MoviePlayerTest, RefusesWhatItCannotPlay) {
  const Bytes theora = makeTheora(TTheoraSpec(), {kRed});
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"empty", {}},
               {"unknown format", Bytes(4096, 0x5A)},
               {"only headers", makeTheora(TTheoraSpec(), {})},
               {"cut headers", Bytes(theora.begin(), theora.begin() + 50)}};
  for (const auto& c : cases) {
    CMoviePlayer movie([] { return 0u; }, 64, 48);
    EXPECT_TRUE(movie.open(surface, openFile(folder.write("bad.bin", c.bytes)), false)) << c.name;
    EXPECT_FALSE(movie.error().empty()) << c.name;
    EXPECT_FALSE(movie.isPlaying()) << c.name;
  }
}

}  // namespace
}  // namespace velmora::test
