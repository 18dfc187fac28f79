#pragma once
// Uyghur words in the Arabic script: base letters (U+06xx) to the positional
// presentation forms (U+FBxx, U+FExx) that a text renderer without shaping of
// its own needs, lam-alef ligatures, the way back, and the Uyghur Latin
// transliteration. Word by word, character by character, over fixed tables;
// right-to-left ordering is the text renderer's business.
#include <string>
#include <string_view>

// The position form of a letter.
enum class UyHarp : int { BASH = 0, OTTURA = 1, AHIR = 2, YALGHUZ = 3 };

class ArabicUtils {
 public:
  // Index of the first element equal to `c`, or -1.
  static int ContainsInArray(std::u32string_view array, char32_t c);
  // The letter's form; anything that is not a base letter, or a form outside
  // the four, comes back unchanged.
  static char32_t GetExChar(char32_t c, UyHarp form);
  // A word in presentation forms, with lam-alef ligatures.
  static std::u32string ToEx(std::u32string_view word);
  // The same into `out` (cleared first), which keeps its storage: a label
  // that shapes its text on every change allocates nothing once warm.
  static void ToEx(std::u32string_view word, std::u32string& out);
  // Lam + alef in presentation forms merged into their ligatures.
  static std::u32string ProLA_HAMZE(std::u32string_view word);
  // Presentation forms (and ligatures) back to base letters.
  static std::u32string ToBase(std::u32string_view text);
  // Base-letter text in the Uyghur Latin alphabet.
  static std::u32string ToSelawen(std::u32string_view word);

  // The same operations on UTF-8 texts.
  static std::string ToEx(std::string_view word);
  static std::string ProLA_HAMZE(std::string_view word);
  static std::string ToBase(std::string_view text);
  static std::string ToSelawen(std::string_view word);

  // Whether `c` is one of the table's base letters, and whether it connects
  // to the letter after it.
  static bool IsBaseLetter(char32_t c);
  static bool Joins(char32_t c);
};
