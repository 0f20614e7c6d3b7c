// The loader registry: exact extension choice, the try-everything fallback, the
// search that completes a bare name, and opening files through the file factory.
#include "render/CImageLoaders.h"

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "file/CFile.h"
#include "render/CJpg.h"
#include "render/CPng.h"
#include "render/CPsdLoader.h"

namespace velmora {
namespace {

// Wraps a real loader and logs "tag:file name" for every decode it is asked for.
class SpyLoader : public IImageLoader {
 public:
  SpyLoader(std::string tag, std::shared_ptr<IImageLoader> inner, std::vector<std::string>& log)
      : m_tag(std::move(tag)), m_inner(std::move(inner)), m_log(log) {}
  void getExtensions(std::vector<std::string>& extensions) const override {
    m_inner->getExtensions(extensions);
  }
  bool load(ISurface& surface, CFileFactory& factory, const std::string& name) override {
    std::shared_ptr<CFile> file = openImageFile(factory, name);
    return file == nullptr || load(surface, *file);
  }
  bool load(ISurface& surface, CFile& file) override {
    const std::string& name = file.name();
    m_log.push_back(m_tag + ":" + name.substr(name.find_last_of("/\\") + 1));
    return m_inner->load(surface, file);
  }

 private:
  std::string m_tag;
  std::shared_ptr<IImageLoader> m_inner;
  std::vector<std::string>& m_log;
};

// Resolves names inside the fixture folder, the way archives resolve names that
// exist nowhere on disk under that name.
class FixtureFile : public CFile {
 public:
  bool open(const char* name) override {
    return name == nullptr || openStream(test::fixturePath(std::string("ext/") + name));
  }
};

class FixtureFactory : public CFileFactory {
 public:
  std::shared_ptr<CFile> create() override {
    ++created;
    return std::make_shared<FixtureFile>();
  }
  int created = 0;
};

class CImageLoadersTest : public ::testing::Test {
 protected:
  // JPEG before PNG, so that the extension choice and registration order differ.
  void registerSpies(CImageLoaders& loaders) {
    loaders.registerLoader(std::make_shared<SpyLoader>("jpg", std::make_shared<CJpg>(), log));
    loaders.registerLoader(std::make_shared<SpyLoader>("png", std::make_shared<CPng>(), log));
    loaders.registerLoader(std::make_shared<SpyLoader>("psd", std::make_shared<CPsdLoader>(), log));
  }
  std::uint32_t firstPixel(CSurface& surface) { return surface.getPixel(TPoint<int>(0, 0)); }

  std::shared_ptr<FixtureFactory> factory = std::make_shared<FixtureFactory>();
  std::vector<std::string> log;
};

TEST_F(CImageLoadersTest, DefaultRegistryHoldsPngJpegPsdInOrderAndRefusesDuplicates) {
  auto loaders = CImageLoaders::createDefault(factory);
  ASSERT_EQ(loaders->loaders().size(), 3u);
  const auto png = loaders->loaders()[0];
  loaders->registerLoader(png);
  loaders->registerLoader(loaders);
  EXPECT_EQ(loaders->loaders().size(), 3u);
  loaders->registerLoader(std::make_shared<CPng>());  // another instance is another loader
  EXPECT_EQ(loaders->loaders().size(), 4u);

  std::vector<std::string> extensions;
  CImageLoaders::createDefault(factory)->getExtensions(extensions);
  EXPECT_EQ(extensions, (std::vector<std::string>{"png", "PNG", "jpg", "jpeg", "JPG", "JPEG", "psd", "PSD"}));
}

TEST_F(CImageLoadersTest, BareNamePrefersThePngRegisteredFirst) {
  auto loaders = CImageLoaders::createDefault(factory);
  CSurface surface;
  ASSERT_FALSE(loaders->loadFile(surface, "bg"));
  EXPECT_EQ(firstPixel(surface), 0xFF00FF00u);  // bg.png is green, bg.jpg red
}

TEST_F(CImageLoadersTest, ExtensionIsMatchedExactlyThenEveryLoaderIsTried) {
  CImageLoaders loaders(factory);
  registerSpies(loaders);
  struct Case {
    const char* name;
    std::vector<std::string> tried;
    std::uint32_t pixel;
  };
  const Case cases[] = {
      {"a.PNG", {"png:a.PNG"}, 0xFFFF0000u},
      {"a.Png", {"jpg:a.Png", "png:a.Png"}, 0xFF00FF00u},
      {"misnamed.jpg", {"jpg:misnamed.jpg", "png:misnamed.jpg"}, 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    CSurface surface;
    ASSERT_FALSE(loaders.loadFile(surface, c.name));
    EXPECT_EQ(log, c.tried);
    EXPECT_EQ(firstPixel(surface), c.pixel);
  }
}

TEST_F(CImageLoadersTest, BareNameIsCompletedWithEachLoadersExtensionsInOrder) {
  CImageLoaders loaders(factory);
  registerSpies(loaders);
  CSurface surface;
  ASSERT_FALSE(loaders.loadFile(surface, "photo"));
  EXPECT_EQ(log, std::vector<std::string>{"jpg:photo.jpeg"});
  EXPECT_EQ(surface.getFormat(), ISurface::FORMAT_RGB);

  // A completed name is decoded only by the loader that owns the extension: the PNG
  // behind misnamed.jpg is refused by the JPEG loader and nothing else is tried. (The
  // file-system boundary also finds it as misnamed.JPG, names being case-insensitive.)
  log.clear();
  EXPECT_TRUE(loaders.loadFile(surface, "misnamed"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "jpg:misnamed.jpg");
  for (const std::string& entry : log) EXPECT_EQ(entry.substr(0, 13), "jpg:misnamed.") << entry;
}

TEST_F(CImageLoadersTest, MissingOrUndecodableFilesFail) {
  CImageLoaders loaders(factory);
  registerSpies(loaders);
  CSurface surface;
  EXPECT_TRUE(loaders.loadFile(surface, "nothing"));
  EXPECT_TRUE(loaders.loadFile(surface, "nothing.png"));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(loaders.loadFile(surface, "../expected.txt"));
  EXPECT_EQ(log, (std::vector<std::string>{"jpg:expected.txt", "png:expected.txt", "psd:expected.txt"}));
  EXPECT_TRUE(CImageLoaders(nullptr).loadFile(surface, "bg.png"));
}

TEST_F(CImageLoadersTest, EveryLoaderOpensFilesThroughTheFactory) {
  auto loaders = CImageLoaders::createDefault(factory);
  CSurface surface;
  ASSERT_FALSE(loaders->loadFile(surface, "bg.png"));
  ASSERT_FALSE(CJpg().load(surface, *factory, "photo.jpeg"));
  EXPECT_EQ(surface.getFormat(), ISurface::FORMAT_RGB);
  ASSERT_FALSE(CPsdLoader().load(surface, *factory, "../psd/rle3.psd"));
  EXPECT_EQ(surface.getWidth(), 9);
  EXPECT_GE(factory->created, 3);
}

}  // namespace
}  // namespace velmora
