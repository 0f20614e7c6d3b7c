// The font property's tag text and saved form.
#include "text/CFontProperty.h"

#include <gtest/gtest.h>

#include "save/CSerializer.h"

namespace velmora {
namespace {

// With no fields changed, the tag text lists every field in a fixed order as comma-separated
// name,value pairs, ending with an empty style.
TEST(CFontProperty, DefaultTagText) {
  const CFontProperty p(2);
  EXPECT_EQ(p.toTagText(),
            "font,left,0,top,0,width,640,height,480,entirealpha,255,entireanchorx,0,entireanchory,0,"
            "entirerotate,0,alpha,255,rotate,0,size,24,rubysize,8,spacetop,0,spacemiddle,0,spacebottom,0,"
            "kerning,0,rubykerning,0,entirexscale,100,entireyscale,100,xscale,100,yscale,100,color,0xFFFFFF,"
            "shadowcolor,0x0,outlinecolor,0x0,face,ＭＳ ゴシック,rubyface,ＭＳ ゴシック,anchorcenter,1,"
            "visible,1,vertical,0,hung,1,layermode,normal,align,left,style,");
}

TEST(CFontProperty, TagTextOfChangedFields) {
  CFontProperty p(2);
  p.left = 12.5f;
  // Alpha is stored as a fraction and written scaled to 255, so 0.5 appears as 127.5; xscale 1.5
  // appears as the percentage 150.
  p.alpha = 0.5f;
  p.xscale = 1.5f;
  p.color = 0xff8000;
  p.layermode = 4;
  p.align = CFontProperty::ALIGN_EQUALIZE;
  p.style = CFontProperty::STYLE_SHADOW | CFontProperty::STYLE_BOLD;
  p.vertical = true;
  const std::string text = p.toTagText();
  for (const char* part : {",left,12.5,", ",alpha,127.5,", ",xscale,150,", ",color,0xFF8000,", ",vertical,1,",
                           ",layermode,screen,", ",align,equalize,"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // The last 19 characters hold the style names; the comma between them is backslash-escaped,
  // unlike the commas between pairs.
  EXPECT_EQ(text.substr(text.size() - 19), ",style,shadow\\,bold");
}

TEST(CFontProperty, ShortestFloatTextReadsBack) {
  // Each text must parse back through strtof to exactly the same float, even for 1/3 and 1e-7.
  for (float value : {0.1f, 1.0f / 3, 640.0f, -2.5f, 1e-7f, 123456.789f}) {
    const std::string text = shortestFloatText(value);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
  }
  EXPECT_EQ(shortestFloatText(0.1f), "0.1");
}

TEST(CFontProperty, SavedFormRoundTrips) {
  CFontProperty p(2);
  p.top = 7;
  p.face = "@gothic";
  p.size = 31;
  p.rubysize = 0;
  p.shadowcolor = 0x123456;
  p.align = CFontProperty::ALIGN_RIGHT;
  p.hung = false;
  p.entirerotate = 45;
  CSerializer writer;
  writer.put(p);
  CSerializer reader;
  // Both attach and get return false on success.
  ASSERT_FALSE(reader.attach(writer.finish()));
  CFontProperty back(2);
  ASSERT_FALSE(reader.get(back));
  EXPECT_EQ(back, p);
}

TEST(CFontProperty, DefaultFaceIsInTheCharset) {
  // Compared byte for byte, so this checks the stored encoding of the name.
  EXPECT_EQ(CFontProperty(0).face, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
}

}  // namespace
}  // namespace velmora
