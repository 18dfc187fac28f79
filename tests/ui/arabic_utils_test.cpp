// Uyghur shaping checked against the Unicode character data (presentation-form
// decompositions in UnicodeData.txt, joining types in ArabicShaping.txt), not
// only against tables restated from the code.
#include "ui/arabic_utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "util/utf8.h"

namespace {

const char* const kUnicodeData = "/usr/share/unicode/UnicodeData.txt";
const char* const kArabicShaping = "/usr/share/unicode/ArabicShaping.txt";

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, sep);) out.push_back(field);
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What the character data says about Arabic letters.
struct UnicodeArabic {
  // (letter, form) -> presentation form; forms are "initial", "medial", "final", "isolated".
  std::map<std::pair<char32_t, std::string>, char32_t> forms;
  // (form, "lam alef") -> ligature.
  std::map<std::string, char32_t> lamAlef;
  std::map<char32_t, char> joiningType;  // D, R, U, ...

  static const UnicodeArabic& Get() {
    static const UnicodeArabic data = Load();
    return data;
  }

 private:
  static UnicodeArabic Load() {
    UnicodeArabic d;
    std::ifstream data(kUnicodeData);
    for (std::string line; std::getline(data, line);) {
      auto f = Split(line, ';');
      if (f.size() < 6 || f[5].empty() || f[5][0] != '<') continue;
      auto tag = f[5].substr(1, f[5].find('>') - 1);
      if (tag != "initial" && tag != "medial" && tag != "final" && tag != "isolated") continue;
      auto parts = Split(Trim(f[5].substr(f[5].find('>') + 1)), ' ');
      char32_t cp = static_cast<char32_t>(std::stoul(f[0], nullptr, 16));
      if (parts.size() == 1) {
        d.forms.emplace(std::make_pair(static_cast<char32_t>(std::stoul(parts[0], nullptr, 16)), tag), cp);
      } else if (parts.size() == 2 && parts[0] == "0644" && parts[1] == "0627") {
        d.lamAlef[tag] = cp;
      }
    }
    std::ifstream shaping(kArabicShaping);
    for (std::string line; std::getline(shaping, line);) {
      if (line.empty() || line[0] == '#') continue;
      auto f = Split(line, ';');
      if (f.size() < 3) continue;
      d.joiningType[static_cast<char32_t>(std::stoul(f[0], nullptr, 16))] = Trim(f[2])[0];
    }
    return d;
  }
};

// The letters Uyghur writes in the Arabic script, and the two places where
// Uyghur typography departs from the generic forms: the hamza carrier keeps
// its initial and medial glyphs at the end of a syllable, and ae is drawn
// with the glyphs of heh, having none of its own.
const std::u32string kUyghurLetters = U"\u062A\u067E\u0628\u0631\u062F\u0686\u062C\u0632\u0641\u0642\u0643"
                                      U"\u0634\u06AF\u0633\u06AD\u0646\u0645\u06CB\u0644\u062E\u063A\u0698"
                                      U"\u064A\u0627\u06D5\u0648\u06C8\u06C6\u06C7\u06D0\u0649\u06BE\u0626";

bool DualJoining(char32_t c);

char32_t ExpectedForm(char32_t letter, std::string form) {
  const auto& u = UnicodeArabic::Get();
  if (letter == 0x0626 && form == "final") return u.forms.at({letter, "medial"});
  if (letter == 0x0626 && form == "isolated") return u.forms.at({letter, "initial"});
  // A letter that joins only to the letter before it looks as at the word's
  // end wherever it stands.
  if (!DualJoining(letter)) form = form == "initial" ? "isolated" : form == "medial" ? "final" : form;
  return u.forms.at({letter == 0x06D5 ? 0x0647 : letter, form});
}

bool IsUyghurLetter(char32_t c) { return kUyghurLetters.find(c) != std::u32string::npos; }
bool DualJoining(char32_t c) {
  const auto& jt = UnicodeArabic::Get().joiningType;
  auto it = jt.find(c);
  return IsUyghurLetter(c) && it != jt.end() && it->second == 'D';
}

// A shaper written from the character data: a letter connects to the letter
// before it when that one is dual-joining, and to the next one when it is
// itself dual-joining and the next is a letter; lam + alef form a ligature.
std::u32string ReferenceShape(std::u32string_view word) {
  std::u32string out;
  for (size_t i = 0; i < word.size(); ++i) {
    char32_t c = word[i];
    if (!IsUyghurLetter(c)) {
      out += c;
      continue;
    }
    bool prev = i > 0 && DualJoining(word[i - 1]);
    bool next = DualJoining(c) && i + 1 < word.size() && IsUyghurLetter(word[i + 1]);
    if (c == 0x0644 && i + 1 < word.size() && word[i + 1] == 0x0627) {
      out += UnicodeArabic::Get().lamAlef.at(prev ? "final" : "isolated");
      ++i;
      continue;
    }
    out += ExpectedForm(c, prev ? (next ? "medial" : "final") : (next ? "initial" : "isolated"));
  }
  return out;
}

std::string Hex(std::u32string_view s) {
  std::ostringstream out;
  for (char32_t c : s) out << std::hex << std::uppercase << "U+" << static_cast<uint32_t>(c) << ' ';
  return out.str();
}

TEST(ArabicUtilsTest, UnicodeDataIsInstalled) {
  ASSERT_TRUE(std::ifstream(kUnicodeData).good()) << kUnicodeData << " (Debian package unicode-data)";
  ASSERT_TRUE(std::ifstream(kArabicShaping).good()) << kArabicShaping;
  ASSERT_EQ(kUyghurLetters.size(), 33u);
}

TEST(ArabicUtilsTest, EveryLetterHasTheFormsTheCharacterDataGives) {
  const std::pair<UyHarp, const char*> forms[] = {
      {UyHarp::BASH, "initial"}, {UyHarp::OTTURA, "medial"}, {UyHarp::AHIR, "final"}, {UyHarp::YALGHUZ, "isolated"}};
  for (char32_t letter : kUyghurLetters) {
    for (auto [form, name] : forms)
      EXPECT_EQ(ArabicUtils::GetExChar(letter, form), ExpectedForm(letter, name))
          << Hex(std::u32string(1, letter)) << name;
    EXPECT_EQ(ArabicUtils::Joins(letter), DualJoining(letter)) << Hex(std::u32string(1, letter));
  }
}

TEST(ArabicUtilsTest, WordsShapeAsTheCharacterDataSays) {
  std::mt19937 random(7);
  const std::u32string others = U"0123456789abcXYZ \u4E2D";
  std::uniform_int_distribution<size_t> letter(0, kUyghurLetters.size() - 1), other(0, others.size() - 1);
  for (int round = 0; round < 3000; ++round) {
    size_t length = 3 + round % 8;
    std::u32string word;
    for (size_t i = 0; i < length; ++i)
      word += (round % 3 == 2 && random() % 4 == 0) ? others[other(random)] : kUyghurLetters[letter(random)];
    ASSERT_EQ(Hex(ArabicUtils::ToEx(word)), Hex(ReferenceShape(word))) << "word " << Hex(word);
    ASSERT_EQ(Hex(ArabicUtils::ToBase(ArabicUtils::ToEx(word))), Hex(word)) << "round trip of " << Hex(word);
  }
}

struct ShapeCase {
  std::u32string in, out;
};

TEST(ArabicUtilsTest, ShortWordsAndLigatures) {
  const ShapeCase cases[] = {
      {U"", U""},
      {U"\u0628", U"\uFE8F"},                      // one letter: isolated
      {U"x", U"x"},                                // not a letter
      {U"\u0644\u0627", U"\uFEDF\uFE8E"},          // two letters: no ligature pass
      {U"\u0628\u0644\u0627", U"\uFE91\uFEFC"},    // lam medial + alef: final ligature
      {U"\u0644\u0627\u0628", U"\uFEFB\uFE8F"},    // lam initial + alef: isolated ligature
      {U"\u0631\u0628", U"\uFEAD\uFE8F"},          // reh does not join
      {U"\u06285", U"\uFE8F5"},                    // a digit after a letter: the letter stands alone
      {U"5\u0628\u0628", U"5\uFE91\uFE90"},        // a digit before: the letters join each other
      {U"\u0628a\u0628", U"\uFE8Fa\uFE8F"},        // a Latin letter between two
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(ArabicUtils::ToEx(c.in)), Hex(c.out)) << "ToEx " << Hex(c.in);
}

TEST(ArabicUtilsTest, ToBaseAndPassThrough) {
  const ShapeCase cases[] = {
      {U"\uFEFB", U"\u0644\u0627"},
      {U"\uFEFC", U"\u0644\u0627"},
      {U"\uFE91\uFEFC", U"\u0628\u0644\u0627"},
      {U"abc 123 \u4E2D\u6587", U"abc 123 \u4E2D\u6587"},
      {U"\uFEFF\uFB50", U"\uFEFF\uFB50"},  // forms of no Uyghur letter stay
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(ArabicUtils::ToBase(c.in)), Hex(c.out)) << "ToBase " << Hex(c.in);
  EXPECT_EQ(ArabicUtils::ToEx(std::string_view("Level 9!")), "Level 9!");
  EXPECT_EQ(ArabicUtils::GetExChar(U'a', UyHarp::BASH), U'a');
  EXPECT_EQ(ArabicUtils::GetExChar(0x0628, static_cast<UyHarp>(7)), 0x0628u);
}

TEST(ArabicUtilsTest, Transliteration) {
  const std::pair<const char*, const char*> cases[] = {
      {"\u0626\u0627\u0644\u0645\u0627", "alma"},
      {"\u0626\u06C8\u0631\u06C8\u0645\u0686\u0649", "\u00FCr\u00FCmchi"},  // hamza carrier + vowel reads as the vowel
      {"\u0634\u0627\u06AD\u062E\u06D5\u064A", "shangxey"},
      {"\u0642\u06D5\u0634\u0642\u06D5\u0631\u060C \u0626\u06D0\u0644\u0649\u061F", "qeshqer, \u00E9li?"},
      {"\u0626\u062A", "\u0626t"},  // a carrier before no vowel stays
      {"abc 12", "abc 12"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ArabicUtils::ToSelawen(std::string_view(in)), out) << in;
}

TEST(ArabicUtilsTest, ContainsInArray) {
  EXPECT_EQ(ArabicUtils::ContainsInArray(U"\u0628\u0644\u0644", 0x0644), 1);
  EXPECT_EQ(ArabicUtils::ContainsInArray(U"", 0x0644), -1);
  EXPECT_EQ(ArabicUtils::ContainsInArray(U"abc", U'z'), -1);
}

TEST(ArabicUtilsTest, InvalidUtf8BecomesReplacementCharacters) {
  std::string bad = "\xD8\xA8\xFF\xD8";
  std::string shaped = ArabicUtils::ToEx(std::string_view(bad));
  EXPECT_EQ(util::ToCodePoints(shaped), (std::u32string{0xFE8F, 0xFFFD, 0xFFFD}));
}

}  // namespace
