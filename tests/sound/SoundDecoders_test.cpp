// The WAVE and Ogg Vorbis sources, the "_a"/"_b" companion and the loader registry,
// checked against the fixture bytes and against libvorbisfile's own output.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <filesystem>

#include "SoundTestFiles.h"
#include "sound/CVorbis.h"
#include "sound/CWave.h"
#include "sound/ISoundLoader.h"

namespace velmora {
namespace {

using namespace soundtest;

// Decodes a file with bare libvorbisfile: the reference output.
std::string referenceDecode(const std::string& path) {
  OggVorbis_File file;
  // `ov_fopen` returns 0 on success.
  EXPECT_EQ(ov_fopen(path.c_str(), &file), 0) << path;
  std::string out;
  char buffer[4096];
  int section = 0;
  long got;
  while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) out.append(buffer, got);
  ov_clear(&file);
  return out;
}

TEST(CWave, DecodesFixturesByteExactInPiecesOfAnyFrameCount) {
  for (const char* name : {"ramp8.wav", "stereo16.wav"}) {
    // Piece sizes of 4, 28 and 4096 bytes make a read end mid-stream at different points, both on
    // and off whole frames.
    for (int piece : {4, 28, 4096}) {
      CWave wave;
      // `open` returns false on success. `openFile` gives nullptr when the file cannot be opened.
      ASSERT_FALSE(wave.open(openFile(fixture(name)))) << wave.error();
      const std::string expected = waveData(fixture(name));
      EXPECT_EQ(wave.getDataSize(), static_cast<int>(expected.size()));
      EXPECT_TRUE(samePcm(readToEnd(wave, piece), expected)) << name << " in pieces of " << piece;
    }
  }
  CWave mono8;
  ASSERT_FALSE(mono8.open(openFile(fixture("ramp8.wav"))));
  EXPECT_EQ(mono8.getSampleRate(), 22050);
  EXPECT_EQ(mono8.getBitsPerSample(), 8);
  EXPECT_EQ(mono8.getChannels(), 1);
  // No companion file, so there is no loop part.
  EXPECT_EQ(mono8.getLoopDataSize(), 0);
}

TEST(CWave, SkipsChunksBeforeTheFormatWithTheirPadByte) {
  WaveSpec spec;
  // A 3-byte chunk body plus one pad byte: `open` has to skip 8 + 3 + 1 = 12 bytes to reach "fmt
  // ".
  spec.before = "LIST" + le(3, 4) + "abc" + std::string(1, '\0');  // odd length, padded
  spec.data = "\x01\x02\x03\x04";
  const std::string path = scratchFolder("wave-list") + "/list.wav";
  writeBytes(path, makeWave(spec));
  CWave wave;
  ASSERT_FALSE(wave.open(openFile(path))) << wave.error();
  EXPECT_EQ(readToEnd(wave), spec.data);
}

TEST(CWave, RefusesWhatItCannotPlay) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Builds a valid 16-bit mono file with 16 data bytes, then applies one edit to the spec.
  auto wave = [](auto edit) {
    WaveSpec spec;
    spec.data = std::string(16, '\x10');
    edit(spec);
    return makeWave(spec);
  };
  const std::string good = wave([](WaveSpec&) {});
  // "no data chunk" keeps 36 bytes: RIFF header 12 plus the fmt chunk 8 + 16, ending just before
  // "data". The edited fields disagree with the defaults: the byte rate should be 8000 x 2 = 16000
  // and the block align 2.
  const Case cases[] = {
      {"empty", ""},
      {"cut inside the header", good.substr(0, 20)},
      {"not RIFF", "RIFX" + good.substr(4)},
      {"no data chunk", good.substr(0, 36)},
      {"float samples", wave([](WaveSpec& s) { s.tag = 3; })},
      {"three channels", wave([](WaveSpec& s) { s.channels = 3; })},
      {"no channels", wave([](WaveSpec& s) { s.channels = 0; })},
      {"24 bits", wave([](WaveSpec& s) { s.bits = 24; })},
      {"rate 0", wave([](WaveSpec& s) { s.rate = 0; })},
      {"rate 4 GHz", wave([](WaveSpec& s) { s.rate = 4000000000u; })},
      {"byte rate off", wave([](WaveSpec& s) { s.averageBytes = 12345; })},
      {"block align off", wave([](WaveSpec& s) { s.blockAlign = 3; })},
  };
  const std::string folder = scratchFolder("wave-bad");
  for (const Case& c : cases) {
    const std::string path = folder + "/bad.wav";
    writeBytes(path, c.bytes);
    CWave source;
    // A failed open returns true, leaves a non-empty message, and makes `read` return -1.
    EXPECT_TRUE(source.open(openFile(path))) << c.what;
    EXPECT_FALSE(source.error().empty()) << c.what;
    char buffer[8];
    EXPECT_EQ(source.read(buffer, 8), -1) << c.what;
  }
}

TEST(CWave, DataChunkLongerThanTheFileEndsWithTheFile) {
  WaveSpec spec;
  spec.bits = 16;
  spec.channels = 2;
  spec.data = std::string(10, '\x22');  // two whole frames and half of a third
  spec.dataLength = 1000000;
  const std::string path = scratchFolder("wave-cut") + "/cut.wav";
  writeBytes(path, makeWave(spec));
  CWave wave;
  ASSERT_FALSE(wave.open(openFile(path)));
  // Frames are 2 x 16 bits = 4 bytes, so the 10 bytes actually present give two whole frames, 8
  // bytes. The size written in the header is ignored past the file's end.
  EXPECT_EQ(wave.getDataSize(), 8);
  EXPECT_EQ(readToEnd(wave), std::string(8, '\x22'));
}

TEST(CVorbis, MatchesLibvorbisfileAndKeepsItAfterPreload) {
  const std::string expected = referenceDecode(fixture("mono.ogg"));
  ASSERT_FALSE(expected.empty());
  CVorbis plain;
  ASSERT_FALSE(plain.open(openFile(fixture("mono.ogg")))) << plain.error();
  EXPECT_EQ(plain.getSampleRate(), 22050);
  EXPECT_EQ(plain.getChannels(), 1);
  EXPECT_EQ(plain.getBitsPerSample(), 16);
  // The size reported before decoding equals the reference PCM length.
  EXPECT_EQ(plain.getDataSize(), static_cast<int>(expected.size()));
  EXPECT_TRUE(samePcm(readToEnd(plain, 1000), expected));

  // Preloading half-way changes where the bytes come from, not what they are.
  CVorbis preloaded;
  ASSERT_FALSE(preloaded.open(openFile(fixture("mono.ogg"))));
  std::string first(3000, '\0');
  // The 3000 bytes are read before `preload`.
  ASSERT_EQ(preloaded.read(&first[0], 3000), 3000);
  preloaded.preload();
  EXPECT_TRUE(samePcm(first + readToEnd(preloaded), expected));
  preloaded.rewind();
  // After preloading, a rewind still gives the whole stream from the start.
  EXPECT_TRUE(samePcm(readToEnd(preloaded), expected));
}

// The joint of an "_a" file and its "_b" companion: exactly the two parts one after the
// other, and a rewind once in the companion repeats only the companion.
template <typename Source>
void checkCompanionJoint(const std::string& a, const std::string& b, const std::string& partA,
                         const std::string& partB) {
  Source source;
  ASSERT_FALSE(source.open(openFile(fixture(a)))) << source.error();
  // `getDataSize` counts only the "_a" part; the "_b" part is reported as loop data.
  EXPECT_EQ(source.getDataSize(), static_cast<int>(partA.size()));
  EXPECT_EQ(source.getLoopDataSize(), static_cast<int>(partB.size()));
  // A piece of 1234 bytes rarely ends at the joint, so reads have to cross from one file into the
  // other.
  EXPECT_TRUE(samePcm(readToEnd(source, 1234), partA + partB)) << a;
  source.rewind();
  EXPECT_TRUE(samePcm(readToEnd(source, 1234), partB)) << b;
}

TEST(CSoundSource, CompanionJoinsSampleExact) {
  checkCompanionJoint<CVorbis>("loop_a.ogg", "loop_b.ogg", referenceDecode(fixture("loop_a.ogg")),
                               referenceDecode(fixture("loop_b.ogg")));
  checkCompanionJoint<CWave>("pcm_a.wav", "pcm_b.wav", waveData(fixture("pcm_a.wav")),
                             waveData(fixture("pcm_b.wav")));
}

TEST(CSoundSource, AnAWithoutItsBLoopsWhole) {
  CWave wave;
  ASSERT_FALSE(wave.open(openFile(fixture("lonely_a.wav"))));
  EXPECT_EQ(wave.getLoopDataSize(), 0);
  const std::string whole = readToEnd(wave);
  wave.rewind();
  EXPECT_TRUE(samePcm(readToEnd(wave), whole));
  // Only an "_a" just before the extension, or at the end of the name, becomes "_b". The directory
  // part is kept as is.
  EXPECT_EQ(companionName("dir\\bgm_a.ogg", 0), "dir\\bgm_b.ogg");
  EXPECT_EQ(companionName("bgm_a", 0), "bgm_b");
  EXPECT_EQ(companionName("bgm_ab.ogg", 0), "");
}

TEST(CVorbis, RefusesDamagedStreamsWithoutHarm) {
  const std::string good = readBytes(fixture("mono.ogg"));
  std::string corrupt = good;
  // Flips bits in every seventh byte from offset 100 onward.
  for (std::size_t i = 100; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
  const std::string folder = scratchFolder("vorbis-bad");
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"only the capture pattern", "OggS", false},
      {"headers cut off", good.substr(0, 200), false},
      {"a WAVE file", readBytes(fixture("ramp8.wav")), false},
  };
  for (const Case& c : cases) {
    writeBytes(folder + "/bad.ogg", c.bytes);
    CVorbis vorbis;
    // Each case must fail to open and leave an error message.
    EXPECT_TRUE(vorbis.open(openFile(folder + "/bad.ogg"))) << c.what;
    EXPECT_FALSE(vorbis.error().empty()) << c.what;
  }
  // Damage after the headers, or audio cut short, decodes what it can and ends.
  for (const std::string& bytes : {corrupt, good.substr(0, good.size() / 2)}) {
    writeBytes(folder + "/damaged.ogg", bytes);
    CVorbis vorbis;
    // A stream that fails to open is skipped. One that opens must stop on its own: `readToEnd`
    // stops past 16 MiB at the latest, and the output must stay within the reported size plus
    // 1000000.
    if (vorbis.open(openFile(folder + "/damaged.ogg"))) continue;
    EXPECT_LE(readToEnd(vorbis).size(), static_cast<std::size_t>(vorbis.getDataSize()) + 1000000);
  }
}

TEST(CSoundLoaders, FindsByExactExtensionThenByAddedExtensionsInOrder) {
  const std::string folder = scratchFolder("loaders");
  auto loaders = CSoundLoaders::createDefault(nullptr);
  const std::string ogg = readBytes(fixture("mono.ogg"));
  const std::string wav = readBytes(fixture("ramp8.wav"));
  std::shared_ptr<ISound> sound;

  writeBytes(folder + "/se01.wav", wav);
  writeBytes(folder + "/se01.OGG", ogg);
  // Loading by the bare name tries extensions. 16 bits means the Ogg source answered, since the
  // WAVE fixture is 8-bit.
  ASSERT_FALSE(loaders->load(sound, folder + "/se01"));
  EXPECT_EQ(sound->getBitsPerSample(), 16) << "se01.OGG comes before se01.wav";
  writeBytes(folder + "/se01.ogg", wav);  // a WAVE under an Ogg name is refused there
  // The result is still expected to be 16 bits, an Ogg source.
  ASSERT_FALSE(loaders->load(sound, folder + "/se01"));
  EXPECT_EQ(sound->getBitsPerSample(), 16) << "then se01.OGG";

  // A name that exists without an extension is recognised by its first bytes.
  writeBytes(folder + "/plain", wav);
  ASSERT_FALSE(loaders->load(sound, folder + "/plain"));
  // 8 bits: the WAVE content was recognised without any extension.
  EXPECT_EQ(sound->getBitsPerSample(), 8);

  // The extension must match exactly; "x.Wav" is then tried as "x.Wav.ogg" and so on.
  writeBytes(folder + "/x.Wav", wav);
  EXPECT_TRUE(loaders->load(sound, folder + "/x.Wav"));
  // A failed load leaves the pointer empty.
  EXPECT_FALSE(sound);

  writeBytes(folder + "/broken.wav", "RIFF");
  // "RIFF" alone fails, and the error names the file.
  EXPECT_TRUE(loaders->load(sound, folder + "/broken.wav"));
  EXPECT_NE(loaders->lastError().find("broken.wav"), std::string::npos) << loaders->lastError();
  EXPECT_TRUE(loaders->load(sound, folder + "/missing"));
  // A null loader is refused (true means failure).
  EXPECT_TRUE(loaders->addLoader(nullptr));
}

}  // namespace
}  // namespace velmora
