#pragma once
// A sprite sheet written by the test into a folder: a picture of 8 x 4 cells
// of kCell pixels and its plist, in format 2 or 3. In cells:
//
//   "a.png"  upright, rect (0,0) 4x2: left half red, right half green.
//   "b.png"  rotated: upright 2 wide x 4 tall, top half blue, bottom half
//            white; stored turned 90 degrees clockwise in (4,0) 4x2, so the
//            stored region is white on the left and blue on the right.
//   "c.png"  trimmed: rect (0,2) 2x2, yellow, offset (1,-1) in a 6x6 original.
//
// Cells are several pixels wide because SDL's software triangle filler can
// be a texel off on tiny textures; real pictures are never that small.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/RenderTestSupport.h"

namespace ge::rendertest {

inline constexpr Color4B kYellow{255, 255, 0, 255};
inline constexpr int kCell = 16;

inline Color4B sheetCell(int x, int y) {
  if (y < 2 && x < 2) return kRed;
  if (y < 2 && x < 4) return kGreen;
  if (y < 2 && x < 6) return kWhite;
  if (y < 2) return kBlue;
  if (x < 2) return kYellow;
  return Color4B(0, 0, 0, 0);
}

inline Color4B sheetPixel(int x, int y) { return sheetCell(x / kCell, y / kCell); }

inline Image sheetPicture() { return makeImage(8 * kCell, 4 * kCell, sheetPixel); }

// "{{x,y},{w,h}}" or "{x,y}" with every number in cells turned into pixels.
inline std::string px(std::initializer_list<int> cells) {
  std::vector<std::string> n;
  for (int c : cells) n.push_back(std::to_string(c * kCell));
  if (n.size() == 2) return "{" + n[0] + "," + n[1] + "}";
  return "{{" + n[0] + "," + n[1] + "},{" + n[2] + "," + n[3] + "}}";
}

struct SheetOptions {
  int format = 2;
  std::string textureFileName = "sheet.png";  // "" leaves the metadata entry out
  std::string pictureFile = "sheet.png";      // where the picture is written
};

inline std::string plistFrame(const SheetOptions& o, const std::string& rect, const std::string& offset,
                              bool rotated, const std::string& source) {
  const bool f3 = o.format == 3;
  return std::string("<dict><key>") + (f3 ? "textureRect" : "frame") + "</key><string>" + rect +
         "</string><key>" + (f3 ? "spriteOffset" : "offset") + "</key><string>" + offset + "</string><key>" +
         (f3 ? "textureRotated" : "rotated") + "</key>" + (rotated ? "<true/>" : "<false/>") + "<key>" +
         (f3 ? "spriteSourceSize" : "sourceSize") + "</key><string>" + source + "</string></dict>";
}

inline std::string sheetPlist(const SheetOptions& o) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\"><dict><key>frames</key><dict>";
  xml += "<key>a.png</key>" + plistFrame(o, px({0, 0, 4, 2}), "{0,0}", false, px({4, 2}));
  xml += "<key>b.png</key>" + plistFrame(o, px({4, 0, 2, 4}), "{0,0}", true, px({2, 4}));
  xml += "<key>c.png</key>" + plistFrame(o, px({0, 2, 2, 2}), px({1, -1}), false, px({6, 6}));
  xml += "</dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(o.format) + "</integer>";
  if (!o.textureFileName.empty()) xml += "<key>textureFileName</key><string>" + o.textureFileName + "</string>";
  xml += "<key>size</key><string>" + px({8, 4}) + "</string></dict></dict></plist>\n";
  return xml;
}

// Writes `folder`/`plistName` and the picture; returns the plist's path.
inline std::string writeSheet(const std::string& folder, const std::string& plistName, const SheetOptions& o = {}) {
  std::filesystem::create_directories(folder);
  Image picture = sheetPicture();
  EXPECT_TRUE(picture.saveToPNG(folder + "/" + o.pictureFile));
  const std::string plist = folder + "/" + plistName;
  std::ofstream(plist) << sheetPlist(o);
  return plist;
}

}  // namespace ge::rendertest
