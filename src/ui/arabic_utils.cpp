#include "ui/arabic_utils.h"

#include <array>
#include <cstdint>

#include "engine/utf8.h"
#include "util/utf8.h"

namespace {

// One letter: its base form and its presentation forms by UyHarp (initial,
// medial, final, isolated).
struct Letter {
  char32_t base;
  std::array<char32_t, 4> forms;
  char32_t initial() const { return forms[0]; }
  char32_t medial() const { return forms[1]; }
  char32_t final_() const { return forms[2]; }
  char32_t isolated() const { return forms[3]; }
};

constexpr std::array<Letter, 33> kLetters{{
    {0x062A, {0xFE97, 0xFE98, 0xFE96, 0xFE95}}, {0x067E, {0xFB58, 0xFB59, 0xFB57, 0xFB56}},
    {0x0628, {0xFE91, 0xFE92, 0xFE90, 0xFE8F}}, {0x0631, {0xFEAD, 0xFEAE, 0xFEAE, 0xFEAD}},
    {0x062F, {0xFEA9, 0xFEAA, 0xFEAA, 0xFEA9}}, {0x0686, {0xFB7C, 0xFB7D, 0xFB7B, 0xFB7A}},
    {0x062C, {0xFE9F, 0xFEA0, 0xFE9E, 0xFE9D}}, {0x0632, {0xFEAF, 0xFEB0, 0xFEB0, 0xFEAF}},
    {0x0641, {0xFED3, 0xFED4, 0xFED2, 0xFED1}}, {0x0642, {0xFED7, 0xFED8, 0xFED6, 0xFED5}},
    {0x0643, {0xFEDB, 0xFEDC, 0xFEDA, 0xFED9}}, {0x0634, {0xFEB7, 0xFEB8, 0xFEB6, 0xFEB5}},
    {0x06AF, {0xFB94, 0xFB95, 0xFB93, 0xFB92}}, {0x0633, {0xFEB3, 0xFEB4, 0xFEB2, 0xFEB1}},
    {0x06AD, {0xFBD5, 0xFBD6, 0xFBD4, 0xFBD3}}, {0x0646, {0xFEE7, 0xFEE8, 0xFEE6, 0xFEE5}},
    {0x0645, {0xFEE3, 0xFEE4, 0xFEE2, 0xFEE1}}, {0x06CB, {0xFBDE, 0xFBDF, 0xFBDF, 0xFBDE}},
    {0x0644, {0xFEDF, 0xFEE0, 0xFEDE, 0xFEDD}}, {0x062E, {0xFEA7, 0xFEA8, 0xFEA6, 0xFEA5}},
    {0x063A, {0xFECF, 0xFED0, 0xFECE, 0xFECD}}, {0x0698, {0xFB8A, 0xFB8B, 0xFB8B, 0xFB8A}},
    {0x064A, {0xFEF3, 0xFEF4, 0xFEF2, 0xFEF1}}, {0x0627, {0xFE8D, 0xFE8E, 0xFE8E, 0xFE8D}},
    {0x06D5, {0xFEE9, 0xFEEA, 0xFEEA, 0xFEE9}}, {0x0648, {0xFEED, 0xFEEE, 0xFEEE, 0xFEED}},
    {0x06C8, {0xFBDB, 0xFBDC, 0xFBDC, 0xFBDB}}, {0x06C6, {0xFBD9, 0xFBDA, 0xFBDA, 0xFBD9}},
    {0x06C7, {0xFBD7, 0xFBD8, 0xFBD8, 0xFBD7}}, {0x06D0, {0xFBE6, 0xFBE7, 0xFBE5, 0xFBE4}},
    {0x0649, {0xFBE8, 0xFBE9, 0xFEF0, 0xFEEF}}, {0x06BE, {0xFBAC, 0xFBAD, 0xFBAB, 0xFBAA}},
    {0x0626, {0xFE8B, 0xFE8C, 0xFE8C, 0xFE8B}},
}};

// The letters that connect to the letter after them.
constexpr std::array<char32_t, 22> kSolKol{0x062A, 0x0626, 0x062E, 0x0686, 0x062C, 0x067E, 0x0628, 0x0633,
                                           0x0634, 0x063A, 0x0641, 0x0642, 0x0643, 0x06AF, 0x06AD, 0x0644,
                                           0x0645, 0x0646, 0x06BE, 0x06D0, 0x0649, 0x064A};

// Whether the letter of each row is one of the joining letters.
constexpr std::array<bool, kLetters.size()> kJoins = [] {
  std::array<bool, kLetters.size()> joins{};
  for (size_t row = 0; row < kLetters.size(); ++row)
    for (char32_t c : kSolKol) joins[row] = joins[row] || c == kLetters[row].base;
  return joins;
}();

// Lam (initial or medial) + alef (final) and the ligature they become.
struct Ligature {
  char32_t base1, base2, ex;
};
constexpr Ligature kLa1{0xFEDF, 0xFE8E, 0xFEFB};
constexpr Ligature kLa2{0xFEE0, 0xFE8E, 0xFEFC};

// The transliteration: a hamza carrier before a vowel reads as the vowel, so
// those pairs come first; every other entry is one letter or mark.
struct Latin {
  char32_t letter;
  std::u32string_view latin;
};
constexpr char32_t kHamzaCarrier = 0x0626;
constexpr std::array<Latin, 8> kCarrierVowels{{{0x0627, U"a"},
                                               {0x06D5, U"e"},
                                               {0x06D0, U"\u00E9"},
                                               {0x0649, U"i"},
                                               {0x0648, U"o"},
                                               {0x06C7, U"u"},
                                               {0x06C6, U"\u00F6"},
                                               {0x06C8, U"\u00FC"}}};
constexpr std::array<Latin, 35> kSingles{{{0x0627, U"a"},        {0x06D5, U"e"}, {0x06D0, U"\u00E9"},
                                          {0x0649, U"i"},        {0x0648, U"o"}, {0x06C7, U"u"},
                                          {0x06C6, U"\u00F6"},   {0x06C8, U"\u00FC"}, {0x0634, U"sh"},
                                          {0x06AD, U"ng"},       {0x063A, U"gh"}, {0x0686, U"ch"},
                                          {0x0628, U"b"},        {0x062F, U"d"}, {0x0641, U"f"},
                                          {0x06AF, U"g"},        {0x06BE, U"h"}, {0x062C, U"j"},
                                          {0x0643, U"k"},        {0x0644, U"l"}, {0x0645, U"m"},
                                          {0x0646, U"n"},        {0x067E, U"p"}, {0x0642, U"q"},
                                          {0x0631, U"r"},        {0x0633, U"s"}, {0x062A, U"t"},
                                          {0x06CB, U"w"},        {0x064A, U"y"}, {0x0632, U"z"},
                                          {0x062E, U"x"},        {0x060C, U","}, {0x061F, U"?"},
                                          {0x061B, U";"},        {0x0698, U"j"}}};

// Lookups built once from the tables above: the row of a base letter, the
// row of a presentation form (the first row holding it, forms tested final,
// initial, medial, isolated), the joining letters and the transliteration.
struct Lookups {
  static constexpr char32_t kBaseFirst = 0x0600, kBaseLast = 0x06FF;
  static constexpr char32_t kFormFirst = 0xFB50, kFormLast = 0xFEFF;
  std::array<int8_t, kBaseLast - kBaseFirst + 1> baseRow{};
  std::array<bool, kBaseLast - kBaseFirst + 1> joins{};
  std::array<int8_t, kFormLast - kFormFirst + 1> formRow{};
  std::array<const Latin*, kBaseLast - kBaseFirst + 1> single{}, afterCarrier{};

  Lookups() {
    baseRow.fill(-1);
    formRow.fill(-1);
    for (size_t row = 0; row < kLetters.size(); ++row) {
      const Letter& l = kLetters[row];
      if (baseRow[l.base - kBaseFirst] < 0) baseRow[l.base - kBaseFirst] = static_cast<int8_t>(row);
      for (char32_t form : {l.final_(), l.initial(), l.medial(), l.isolated()})
        if (formRow[form - kFormFirst] < 0) formRow[form - kFormFirst] = static_cast<int8_t>(row);
    }
    for (char32_t c : kSolKol) joins[c - kBaseFirst] = true;
    for (const Latin& entry : kSingles) single[entry.letter - kBaseFirst] = &entry;
    for (const Latin& entry : kCarrierVowels) afterCarrier[entry.letter - kBaseFirst] = &entry;
  }
  int BaseRow(char32_t c) const { return c >= kBaseFirst && c <= kBaseLast ? baseRow[c - kBaseFirst] : -1; }
  int FormRow(char32_t c) const { return c >= kFormFirst && c <= kFormLast ? formRow[c - kFormFirst] : -1; }
  bool Joins(char32_t c) const { return c >= kBaseFirst && c <= kBaseLast && joins[c - kBaseFirst]; }
  const Latin* Single(char32_t c) const { return c >= kBaseFirst && c <= kBaseLast ? single[c - kBaseFirst] : nullptr; }
  const Latin* AfterCarrier(char32_t c) const {
    return c >= kBaseFirst && c <= kBaseLast ? afterCarrier[c - kBaseFirst] : nullptr;
  }
};

const Lookups& Tables() {
  static const Lookups tables;
  return tables;
}

// The form of a letter from whether it connects to the letter before it and
// to the letter after it.
constexpr UyHarp kFormByJoins[2][2] = {{UyHarp::YALGHUZ, UyHarp::BASH}, {UyHarp::AHIR, UyHarp::OTTURA}};

}  // namespace

int ArabicUtils::ContainsInArray(std::u32string_view array, char32_t c) {
  size_t at = array.find(c);
  return at == std::u32string_view::npos ? -1 : static_cast<int>(at);
}

bool ArabicUtils::IsBaseLetter(char32_t c) { return Tables().BaseRow(c) >= 0; }

bool ArabicUtils::Joins(char32_t c) { return Tables().Joins(c); }

char32_t ArabicUtils::GetExChar(char32_t c, UyHarp form) {
  int row = Tables().BaseRow(c);
  int f = static_cast<int>(form);
  return row < 0 || f < 0 || f > 3 ? c : kLetters[row].forms[f];
}

// A letter joins towards a neighbour only when that neighbour is a letter of
// the table: beside a digit, a Latin letter or a mark it takes the form it
// has at the edge of a word.
void ArabicUtils::ToEx(std::u32string_view s, std::u32string& out) {
  out.clear();
  const size_t n = s.size();
  if (n == 0) return;
  if (n == 1) {
    out += GetExChar(s[0], UyHarp::YALGHUZ);
    return;
  }
  const Lookups& t = Tables();
  if (n == 2 && t.Joins(s[0]) && t.BaseRow(s[1]) >= 0) {
    out += GetExChar(s[0], UyHarp::BASH);
    out += GetExChar(s[1], UyHarp::AHIR);
    return;
  }
  // Lam + alef merge as they are written, which is the ligature pass over
  // the finished word: a ligature's alef can never start another pair.
  out.resize(n);
  char32_t* const begin = out.data();
  char32_t* end = begin;
  auto append = [&](char32_t c) {
    if (c == kLa1.base2 && end != begin) {
      if (end[-1] == kLa1.base1) return void(end[-1] = kLa1.ex);
      if (end[-1] == kLa2.base1) return void(end[-1] = kLa2.ex);
    }
    *end++ = c;
  };
  // A sliding window over the rows of the previous, current and next
  // characters: each character is looked up once.
  auto formOf = [](char32_t c, int row, bool fromPrevious, bool toNext) {
    return row < 0 ? c : kLetters[row].forms[static_cast<int>(kFormByJoins[fromPrevious][toNext])];
  };
  int row = t.BaseRow(s[0]), next = t.BaseRow(s[1]);
  append(formOf(s[0], row, false, next >= 0));
  bool previousJoins = t.Joins(s[0]);
  for (size_t k = 1; k + 1 < n; ++k) {
    row = next;
    next = t.BaseRow(s[k + 1]);
    append(formOf(s[k], row, previousJoins, next >= 0));
    previousJoins = row >= 0 && kJoins[row];
  }
  append(formOf(s[n - 1], next, previousJoins, false));
  out.resize(static_cast<size_t>(end - begin));
}

std::u32string ArabicUtils::ToEx(std::u32string_view word) {
  std::u32string out;
  out.reserve(word.size());
  ToEx(word, out);
  return out;
}

std::u32string ArabicUtils::ProLA_HAMZE(std::u32string_view w) {
  std::u32string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size();) {
    if (i + 1 < w.size()) {
      const Ligature* match = nullptr;
      for (const Ligature* la : {&kLa1, &kLa2})
        if (w[i] == la->base1 && w[i + 1] == la->base2) match = la;
      if (match) {
        out += match->ex;
        i += 2;
        continue;
      }
    }
    out += w[i++];
  }
  return out;
}

std::u32string ArabicUtils::ToBase(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size() + 4);
  for (char32_t c : text) {
    if (c == kLa1.ex || c == kLa2.ex) {
      const Ligature& la = c == kLa1.ex ? kLa1 : kLa2;
      for (char32_t part : {la.base1, la.base2}) out += kLetters[Tables().FormRow(part)].base;
      continue;
    }
    int row = Tables().FormRow(c);
    out += row < 0 ? c : kLetters[row].base;
  }
  return out;
}

std::u32string ArabicUtils::ToSelawen(std::u32string_view word) {
  std::u32string out;
  out.reserve(word.size() * 2);
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == kHamzaCarrier && i + 1 < word.size()) {
      if (const Latin* pair = Tables().AfterCarrier(word[i + 1])) {
        out += pair->latin;
        ++i;
        continue;
      }
    }
    if (const Latin* single = Tables().Single(word[i])) {
      out += single->latin;
    } else {
      out += word[i];
    }
  }
  return out;
}

std::string ArabicUtils::ToEx(std::string_view word) { return engine::ToUtf8(ToEx(util::ToCodePoints(word))); }

std::string ArabicUtils::ProLA_HAMZE(std::string_view word) {
  return engine::ToUtf8(ProLA_HAMZE(util::ToCodePoints(word)));
}

std::string ArabicUtils::ToBase(std::string_view text) {
  return engine::ToUtf8(ToBase(util::ToCodePoints(text)));
}

std::string ArabicUtils::ToSelawen(std::string_view word) {
  return engine::ToUtf8(ToSelawen(util::ToCodePoints(word)));
}
