/*
 * Turns folders of PNG sprites into atlas pages and the binary tables that describe them. For one
 * folder after another, PackAtlases reads the optional settings, decodes the sprites, has
 * PackSprites place them and Blit copy them, and writes the page, while two maps gather the sprite
 * and atlas records. The catalogue and the animation table come last because they need those maps
 * complete. Folders and files are sorted first, so ids and placement don't depend on the order in
 * which the file system lists them. The first problem ends the run, and pages written before it
 * stay on disk.
 */
#include "atlas_pack.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "atlas/atlas_catalogue.h"
#include "atlas/ui_sprite_gif_config.h"
#include "atlas_image.h"
#include "serialization/serialize.h"

namespace bcpack {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSidecar = "atlas.txt";
constexpr const char* kAnimations = "animations.txt";
constexpr const char* kDefaultShader = "Unlit/HUDSprite";
constexpr const char* kAlphaShader = "Unlit/Transparent Colored MainAlpha";

// Widths in pixels of the strips along the sides of a sprite. What they leave over becomes the
// inner rectangle in the catalogue.
struct Border {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// These defaults apply when a folder has no atlas.txt or the file leaves a key out. The borders
// are keyed by sprite name, which is the file name without ".png".
struct AtlasSettings {
  std::string shader = kDefaultShader;
  bool alphaPage = false;
  bool canLOD = false;
  int padding = 2;
  int maxSize = 2048;
  std::map<std::string, Border> borders;
};

// The position is set by PackSprites and leaves out the padding: a rectangle placed at 10, 20 with
// padding 2 gives x 12 and y 22.
struct SourceSprite {
  std::string name;
  Image image;
  int x = 0, y = 0;  // where the sprite itself sits on the page
};

bool ReadBytes(const fs::path& path, std::string* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // The input stream is tested, not s: copying an empty file sets the failure flag on s alone, so
  // an empty file still counts as read.
  if (!in) {
    *error = "cannot read " + path.string();
    return false;
  }
  *out = s.str();
  return true;
}

bool WriteBytes(const fs::path& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so bytes that can't reach the disk count as a
  // failure too.
  out.close();
  if (!out) *error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

// Lines split into words; blank lines and '#' comments dropped. Calls
// `line(words, lineNumber)`, which returns an error text or "".
template <class Line>
bool ForEachLine(const fs::path& path, Line line, std::string* error) {
  std::string text;
  if (!ReadBytes(path, &text, error)) return false;
  std::istringstream lines(text);
  int number = 0;
  for (std::string raw; std::getline(lines, raw);) {
    // Counted before blank lines are skipped, so the number in a message matches the line in an
    // editor.
    ++number;
    // Without a '#', find gives npos and substr keeps the whole line. A '#' also cuts inside a
    // word, so a sprite name containing one can't be written in these files.
    raw = raw.substr(0, raw.find('#'));
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    std::string problem = line(w, number);
    if (!problem.empty()) {
      *error = path.string() + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  return true;
}

// Accepts a decimal number from lo to hi and leaves *out alone otherwise. The parse has to end at
// the end of the text, so "12px" is refused; with limits 0 and 64, "64" passes and "65" doesn't.
bool ParseInt(const std::string& text, int lo, int hi, int* out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// Lines take effect in file order, and a later line overrides an earlier one for the same setting.
bool ReadSettings(const fs::path& path, AtlasSettings* s, std::string* error) {
  return ForEachLine(path, [&](const std::vector<std::string>& w, int) -> std::string {
    const std::string& key = w[0];
    if (key == "shader" && w.size() >= 2) {
      // The file is split at blanks, but shader names may contain them, so the words are joined
      // again with single spaces.
      std::string name = w[1];
      for (size_t i = 2; i < w.size(); ++i) name += " " + w[i];
      s->shader = name;
    } else if (key == "alpha" && w.size() == 1) {
      // This line sets the shader as well, so order matters: a shader line below it wins, one
      // above it is lost.
      s->alphaPage = true;
      s->shader = kAlphaShader;
    } else if (key == "lod" && w.size() == 1) {
      s->canLOD = true;
    } else if (key == "padding" && w.size() == 2) {
      if (!ParseInt(w[1], 0, 64, &s->padding)) return "padding takes 0 to 64 pixels, not " + w[1];
    } else if (key == "max_size" && w.size() == 2) {
      if (!ParseInt(w[1], 1, 16384, &s->maxSize)) return "max_size takes 1 to 16384 pixels, not " + w[1];
    } else if (key == "border" && w.size() == 6) {
      Border b;
      if (!ParseInt(w[2], 0, 16384, &b.left) || !ParseInt(w[3], 0, 16384, &b.top) ||
          !ParseInt(w[4], 0, 16384, &b.right) || !ParseInt(w[5], 0, 16384, &b.bottom))
        return "border takes a sprite and four pixel counts: left top right bottom";
      // Whether the sprite exists and is large enough for its border is checked in PackAtlases,
      // once the images are decoded.
      s->borders[w[1]] = b;
    } else {
      return "unknown line \"" + key + "\" (shader, alpha, lod, padding, max_size, border)";
    }
    return "";
  }, error);
}

// Smallest page of powers of two, grown alternately in width and height,
// on which every padded sprite fits; false when none up to maxSize does.
bool PackSprites(std::vector<SourceSprite>& sprites, int padding, int maxSize, int* width, int* height) {
  std::vector<stbrp_rect> rects(sprites.size());
  long long area = 0;
  int widest = 1, tallest = 1;
  for (size_t i = 0; i < sprites.size(); ++i) {
    // The id leads back from a packed rectangle to its sprite.
    rects[i].id = static_cast<int>(i);
    rects[i].w = sprites[i].image.width + 2 * padding;
    rects[i].h = sprites[i].image.height + 2 * padding;
    area += static_cast<long long>(rects[i].w) * rects[i].h;
    widest = std::max(widest, rects[i].w);
    tallest = std::max(tallest, rects[i].h);
  }
  // The search starts at the powers of two that hold the widest and the tallest rectangle and the
  // total area, since a smaller page can't work. Three 60 x 60 sprites with padding 2 need 3 * 64
  // * 64 = 12288 pixels: 64 x 64 has 4096, 128 x 64 has 8192, so packing is first tried at 128 x
  // 128.
  int w = 1, h = 1;
  while (w < widest) w *= 2;
  while (h < tallest) h *= 2;
  while (static_cast<long long>(w) * h < area) (w <= h ? w : h) *= 2;
  // The limit holds for both sides and need not be a power of two: with a maxSize of 1000 the
  // longest side tried is 512.
  while (w <= maxSize && h <= maxSize) {
    // One node per pixel of page width lets the packer work with exact widths instead of rounding
    // them up to a coarser grid.
    std::vector<stbrp_node> nodes(static_cast<size_t>(w));
    stbrp_context context;
    stbrp_init_target(&context, w, h, nodes.data(), w);
    // The packer writes into the rectangles it is given, so a try works on a copy. It returns 1
    // when all of them found a place; otherwise the partial result is dropped and a larger page is
    // tried.
    std::vector<stbrp_rect> attempt = rects;
    if (stbrp_pack_rects(&context, attempt.data(), static_cast<int>(attempt.size())) == 1) {
      for (const stbrp_rect& r : attempt) {
        sprites[static_cast<size_t>(r.id)].x = r.x + padding;
        sprites[static_cast<size_t>(r.id)].y = r.y + padding;
      }
      *width = w;
      *height = h;
      return true;
    }
    (w <= h ? w : h) *= 2;
  }
  return false;
}

// Copies the sprite onto the page and repeats its edge pixels into the
// padding around it, so filtering at the sprite's edge never reads a neighbour.
void Blit(Image& page, const SourceSprite& s, int padding) {
  // The loops cover the padded rectangle in sprite coordinates, and clamping sends positions
  // outside the sprite to its nearest edge pixel. With width 10 and padding 2, x runs from -2 to
  // 11 and reads columns 0, 0, 0, 1 and so on up to 9, 9, 9. The padding must be the one given to
  // PackSprites, or the copy would run over neighbours or off the page.
  for (int y = -padding; y < s.image.height + padding; ++y)
    for (int x = -padding; x < s.image.width + padding; ++x) {
      int sx = std::clamp(x, 0, s.image.width - 1);
      int sy = std::clamp(y, 0, s.image.height - 1);
      std::copy_n(s.image.At(sx, sy), 4, page.At(s.x + x, s.y + y));
    }
}

// The alpha moves to a page of its own (in the red channel, as the shader
// reads it) and the main page becomes opaque.
Image SplitAlpha(Image& page) {
  Image alpha{page.width, page.height, std::vector<uint8_t>(page.rgba.size())};
  for (size_t i = 0; i < page.rgba.size(); i += 4) {
    uint8_t a = page.rgba[i + 3];
    // An alpha of 80 becomes the opaque grey 80, 80, 80, 255.
    alpha.rgba[i] = alpha.rgba[i + 1] = alpha.rgba[i + 2] = a;
    alpha.rgba[i + 3] = 255;
    page.rgba[i + 3] = 255;
  }
  return alpha;
}

// A frame line belongs to the nearest anim line above it, because frames go to the last list in
// config. The sprite map must already cover all atlases, since a frame may name a sprite from
// whichever one holds it.
bool ReadAnimations(const fs::path& path, const SpriteMap& sprites, UISpriteGifConfig* config, std::string* error) {
  std::set<int> ids;
  return ForEachLine(path, [&](const std::vector<std::string>& w, int) -> std::string {
    if (w[0] == "anim" && w.size() == 4) {
      UIGifXMLList list;
      if (!ParseInt(w[1], 1, 0x7fffffff, &list.ID) || !ParseInt(w[2], 0, 16384, &list.Width) ||
          !ParseInt(w[3], 0, 16384, &list.Height))
        return "anim takes an id (1 or more), a width and a height";
      if (!ids.insert(list.ID).second) return "animation " + w[1] + " is defined twice";
      config->gifList.push_back(std::move(list));
    } else if (w[0] == "frame" && (w.size() == 3 || w.size() == 7)) {
      if (config->gifList.empty()) return "frame before the first anim line";
      UIGifXMLFrame f;
      f.SpriteName = w[1];
      if (!sprites.contains(f.SpriteName)) return "no sprite named " + f.SpriteName;
      char* end = nullptr;
      f.fNextGapTime = std::strtof(w[2].c_str(), &end);
      // Written as a negated comparison to catch NaN as well, which strtof accepts as a number and
      // a test for < 0 would let through.
      if (*end || !(f.fNextGapTime >= 0)) return "frame time must be seconds, not " + w[2];
      // With three words the offsets and sizes keep the values UIGifXMLFrame starts with.
      if (w.size() == 7 &&
          (!ParseInt(w[3], -16384, 16384, &f.OffsetX) || !ParseInt(w[4], -16384, 16384, &f.OffsetY) ||
           !ParseInt(w[5], 0, 16384, &f.ScaleWidth) || !ParseInt(w[6], 0, 16384, &f.ScaleHeight)))
        return "frame offsets and sizes must be whole pixels";
      config->gifList.back().frame.push_back(std::move(f));
    } else {
      return "unknown line \"" + w[0] + "\" (anim <id> <width> <height>, frame <sprite> <seconds> [x y w h])";
    }
    return "";
  }, error);
}

// Record is something callable with a CSerialize, here the lambdas in PackAtlases. The string is
// built from a pointer and a length, so zero bytes in the data are kept.
template <class Record>
std::string Serialized(Record& record) {
  CSerialize ar(SerializeType::write);
  record(ar);
  auto b = ar.GetBuffer();
  return std::string(reinterpret_cast<const char*>(b.data()), static_cast<size_t>(ar.GetBufferSize()));
}

}  // namespace

// The counters in result grow along the way while its file list is filled at the very end, so
// after a failure the counts may be partial and the list is untouched. Sprite name ids continue
// from result->sprites, so it should come in as zero for ids that start at 1.
bool PackAtlases(const fs::path& atlasSource, const fs::path& outDir, AtlasPackResult* result, std::string* error) {
  std::error_code ec;
  std::vector<fs::path> dirs;
  for (const auto& entry : fs::directory_iterator(atlasSource, ec)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') continue;
    if (entry.is_directory(ec)) {
      dirs.push_back(entry.path());
    } else if (name != kAnimations) {
      *error = entry.path().string() + ": only atlas folders and " + kAnimations + " belong in " + kAtlasSourceFolder;
      return false;
    }
  }
  // If the folder can't be opened, the iterator starts at its end and the loop does nothing; ec
  // then holds the cause.
  if (ec) {
    *error = "cannot read " + atlasSource.string() + ": " + ec.message();
    return false;
  }
  std::sort(dirs.begin(), dirs.end());
  fs::create_directories(outDir, ec);

  AtlasCatalogueHeader header;
  header.saveCount = 1;
  // Shared by all folders: a sprite name must be unique across atlases, not just within its own.
  SpriteMap sprites;
  AtlasMap atlases;
  std::vector<std::string> outputs;
  for (const fs::path& dir : dirs) {
    const std::string atlasName = dir.filename().string();
    AtlasSettings settings;
    if (fs::exists(dir / kSidecar) && !ReadSettings(dir / kSidecar, &settings, error)) return false;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.' || name == kSidecar) continue;
      if (entry.path().extension() != ".png" || !entry.is_regular_file(ec)) {
        *error = entry.path().string() + ": an atlas folder holds only PNG sprites and " + kSidecar;
        return false;
      }
      files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      *error = dir.string() + ": an atlas folder needs at least one PNG sprite";
      return false;
    }
    std::vector<SourceSprite> sources;
    for (const fs::path& file : files) {
      SourceSprite s;
      s.name = file.stem().string();
      std::string bytes, reason;
      if (!ReadBytes(file, &bytes, error)) return false;
      if (!DecodePNG(bytes, &s.image, &reason)) {
        *error = "cannot decode " + file.string() + " as PNG: " + reason;
        return false;
      }
      // A null value marks a sprite of the folder being read now, whose record isn't built yet, so
      // the message falls back to the current atlas name.
      if (const auto* taken = sprites.find(s.name)) {
        *error = file.string() + ": a sprite named " + s.name + " is already in atlas " +
                 (*taken ? (*taken)->m_szAtlasName : atlasName);
        return false;
      }
      sources.push_back(std::move(s));
      // Reserves the name until the record can be built after packing. The name is taken from
      // sources.back() because s has been moved from.
      sprites.insert_or_assign(sources.back().name, nullptr);
    }
    for (const auto& [name, border] : settings.borders) {
      auto it = std::find_if(sources.begin(), sources.end(), [&name = name](const SourceSprite& s) { return s.name == name; });
      if (it == sources.end()) {
        *error = (dir / kSidecar).string() + ": border names no sprite " + name + " of this atlas";
        return false;
      }
      // Borders may meet but not cross, which keeps the inner size from going negative. On a
      // sprite 10 pixels wide, left 4 and right 6 leave an inner width of 0 and pass; left 5 and
      // right 6 are refused.
      if (border.left + border.right > it->image.width || border.top + border.bottom > it->image.height) {
        *error = (dir / kSidecar).string() + ": the border of " + name + " is larger than the sprite";
        return false;
      }
    }

    int width = 0, height = 0;
    if (!PackSprites(sources, settings.padding, settings.maxSize, &width, &height)) {
      *error = dir.string() + ": the sprites do not fit on a page of " + std::to_string(settings.maxSize) + " x " +
               std::to_string(settings.maxSize) + " pixels";
      return false;
    }
    // Space no sprite covers stays transparent black, or opaque black once SplitAlpha has run.
    Image page{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
    for (const SourceSprite& s : sources) Blit(page, s, settings.padding);

    auto atlas = std::make_shared<UITexAtlas>();
    atlas->m_szAtlasName = atlasName;
    atlas->m_szTexName = atlasName + ".png";
    atlas->m_szShaderName = settings.shader;
    // The size is read before this atlas is inserted, so ids count from 1 in sorted folder order.
    atlas->m_nAtlasID = static_cast<int32_t>(atlases.size()) + 1;
    atlas->m_nTexWidth = width;
    atlas->m_nTexHeight = height;
    atlas->m_bCanLOD = settings.canLOD;
    atlases.insert_or_assign(atlasName, atlas);
    for (const SourceSprite& s : sources) {
      auto sprite = std::make_shared<UISpriteInfo>();
      sprite->name = s.name;
      sprite->outer = {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.image.width),
                       static_cast<float>(s.image.height)};
      Border b;
      if (auto it = settings.borders.find(s.name); it != settings.borders.end()) b = it->second;
      // Page coordinates, like outer. A 40 x 30 sprite at 12, 22 with border 5 4 5 4 gets an inner
      // rectangle at 17, 26 of 30 x 22; without a border line, inner equals outer.
      sprite->inner = {sprite->outer.x + b.left, sprite->outer.y + b.top,
                       sprite->outer.width - static_cast<float>(b.left + b.right),
                       sprite->outer.height - static_cast<float>(b.top + b.bottom)};
      sprite->m_szAtlasName = atlasName;
      sprite->m_nAtlasID = atlas->m_nAtlasID;
      // Name ids run on from one atlas to the next: if the first holds 3 sprites with ids 1 to 3,
      // the second starts at 4.
      sprite->m_nNameID = static_cast<int32_t>(result->sprites) + 1;
      // Replaces the null placeholder, so the catalogue and later duplicate messages find a full
      // record.
      sprites.insert_or_assign(s.name, sprite);
      ++result->sprites;
    }

    if (settings.alphaPage) {
      // Must come before the page is encoded below, because it also sets the alpha of the page
      // itself to 255.
      Image alpha = SplitAlpha(page);
      if (!WriteBytes(outDir / (atlasName + "_alpha.png"), EncodePNG(alpha), error)) return false;
      outputs.push_back(atlasName + "_alpha.png");
    }
    std::string png = EncodePNG(page);
    if (png.empty()) {
      *error = "cannot encode the page of atlas " + atlasName;
      return false;
    }
    if (!WriteBytes(outDir / (atlasName + ".png"), png, error)) return false;
    outputs.push_back(atlasName + ".png");
    ++result->atlases;
  }

  // With no atlas folder there is no catalogue, but an animation file is still read.
  if (!atlases.empty()) {
    auto catalogue = [&](CSerialize& ar) { SerializeAtlasCatalogue(ar, header, sprites, atlases); };
    if (!WriteBytes(outDir / kAtlasCatalogueFile, Serialized(catalogue), error)) return false;
    outputs.push_back(kAtlasCatalogueFile);
  }
  if (fs::exists(atlasSource / kAnimations)) {
    UISpriteGifConfig config;
    if (!ReadAnimations(atlasSource / kAnimations, sprites, &config, error)) return false;
    auto table = [&](CSerialize& ar) { config.Serialize(ar); };
    if (!WriteBytes(outDir / kSpriteAnimationFile, Serialized(table), error)) return false;
    outputs.push_back(kSpriteAnimationFile);
  }
  // The names were collected in the order of writing. They are sorted and handed to the caller
  // here, after the last step that can fail.
  std::sort(outputs.begin(), outputs.end());
  for (const std::string& name : outputs) result->files.push_back(outDir / name);
  return true;
}

}  // namespace bcpack
