/*
 * Runs DES on arrays that hold one bit per byte, and builds a text cipher on top of it. SetKey
 * fills the sixteen round keys that RunDes reads, so a key must be set before a block is run;
 * EncodePwd and DecodePwd do that themselves. Either direction unpacks a block to bits, permutes
 * them, goes through sixteen rounds, permutes again and packs the result. The helpers share the
 * member work buffers, so a change must keep track of which buffer is still in use at each step.
 */
#include "net/crypto/des_algorithm_new.h"

#include <algorithm>
#include <vector>

#include "net/crypto/des_copy.h"
#include "net/crypto/utf16.h"

namespace {

// The DES tables of FIPS 46-3, 1-based bit positions.
constexpr std::uint8_t PC1_Table[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35, 27,
    19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// Left shifts of the two 28-bit key halves, one entry per round. They add up to 28, so after the
// last round both halves are back where they started.
constexpr std::uint8_t LOOP_TABLE[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr std::uint8_t PC2_TABLE[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                        26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                        51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::uint8_t IP_TABLE[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                       62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                       57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                       61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Widens 32 bits to 48: each group of six is four bits plus the neighbour on either side, wrapping
// round, so the first group starts with bit 32 and the last ends with bit 1.
constexpr std::uint8_t E_TABLE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                      12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                      22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::uint8_t P_TABLE[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                      2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// S1 ... S8, each 4 rows of 16 columns.
constexpr std::uint8_t S_BOXSINGLE[512] = {
    14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,  13, 1,  10, 6,  12, 11,
    9,  5,  3,  8,  4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5,  0,  15, 12, 8,  2,  4,  9,  1,  7,
    5,  11, 3,  14, 10, 0,  6,  13,

    15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10, 3,  13, 4,  7,  15, 2,  8,  14, 12, 0,  1,  10,
    6,  9,  11, 5,  0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,  9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,
    11, 6,  7,  12, 0,  5,  14, 9,

    10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,  6,  10, 2,  8,  5,  14,
    12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,
    4,  15, 14, 3,  11, 5,  2,  12,

    7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15, 0,  3,  4,  7,  2,  12,
    1,  10, 14, 9,  10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,  3,  15, 0,  6,  10, 1,  13, 8,
    9,  4,  5,  11, 12, 7,  2,  14,

    2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10,
    3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13,
    6,  15, 0,  9,  10, 4,  5,  3,

    12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14,
    0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10,
    11, 14, 1,  7,  6,  0,  8,  13,

    4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12,
    2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,
    9,  5,  0,  15, 14, 2,  3,  12,

    13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11,
    0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13,
    15, 12, 9,  0,  3,  5,  6,  11};

// The inverse of IP_TABLE: that table moves bit 58 to place 1, and entry 58 here is 1, which moves
// it back.
constexpr std::uint8_t IPR_TABLE[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                        38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                        36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                        34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Every S-box row is a permutation of 0..15: catches a mistyped entry.
constexpr bool SBoxRowsArePermutations() {
  for (int row = 0; row < 32; ++row) {
    // One bit per value seen. Sixteen entries give exactly 0xFFFF only if each of 0..15 occurs
    // once; a repeated value leaves a gap and one above 15 sets a higher bit.
    unsigned seen = 0;
    for (int col = 0; col < 16; ++col) seen |= 1u << S_BOXSINGLE[row * 16 + col];
    if (seen != 0xFFFF) return false;
  }
  return true;
}
static_assert(SBoxRowsArePermutations());

constexpr char HEXCODE[] = "0123456789ABCDEF";

// Takes an unsigned so that cipher bytes and whole UTF-16 units can both be tested. The ranges are
// plain ASCII, whatever the locale.
bool IsAsciiLetterOrDigit(unsigned c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Digit values of the "%XX" escapes: 0-9, then letters of either case from 10
// on (so 'G' is 16; the byte keeps the low 8 bits). Other characters count 0.
int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 0;
}

// Rounds the size up to a multiple of 8: 10 bytes become 16, 16 stay 16, and none stay none, so an
// empty text gives an empty result.
void PadToBlocks(std::vector<std::uint8_t>& data) { data.resize((data.size() + 7) / 8 * 8, 0); }

}  // namespace

DESAlgorithmNew::DESAlgorithmNew(DesConventions conventions) : m_conventions(conventions) {}

// out needs eight entries per input byte. With lsbFirstBits the byte 0x01 becomes a 1 followed by
// seven zeros; without it the 1 comes last.
void DESAlgorithmNew::ByteToBit(std::span<const std::uint8_t> in, Bits out) const {
  for (std::size_t i = 0; i < in.size() * 8; ++i) {
    unsigned shift = m_conventions.lsbFirstBits ? i % 8 : 7 - i % 8;
    out[i] = (in[i / 8] >> shift) & 1;
  }
}

// Uses the same shifts as ByteToBit, so each undoes the other under either convention.
void DESAlgorithmNew::BitToByte(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  // Bits are only ORed in below, so old content of out has to be cleared first.
  std::fill(out.begin(), out.end(), 0);
  for (std::size_t i = 0; i < in.size(); ++i) {
    unsigned shift = m_conventions.lsbFirstBits ? i % 8 : 7 - i % 8;
    out[i / 8] |= static_cast<std::uint8_t>(in[i] << shift);
  }
}

// out must not be in: in-place permutations go through TRANSFORM_TMP.
void DESAlgorithmNew::Permute(Bits out, std::span<const std::uint8_t> in, std::span<const std::uint8_t> table) {
  for (std::size_t i = 0; i < table.size(); ++i) out[i] = in[table[i] - 1];
}

// Builds the rotated sequence in ROTATE_TMP and copies it back. For 28 bits and a shift of 2,
// entries 2 to 27 move to the front and entries 0 and 1 end up at 26 and 27.
void DESAlgorithmNew::RotateL(Bits bits, int shift) {
  int len = static_cast<int>(bits.size());
  DesCopy::Copy(bits, shift, ROTATE_TMP, 0, len - shift);
  DesCopy::Copy(bits, 0, ROTATE_TMP, len - shift, shift);
  DesCopy::Copy(ROTATE_TMP, 0, bits, 0, len);
}

// Turns 48 bits into 32, six into four per box. The outer two bits choose the row and the middle
// four the column: 011011 is row 1, column 13, which holds 5 in the first box. That is written as
// 1010 with the lowest bit first, else as 0101.
void DESAlgorithmNew::S_FUNC(Bits out, std::span<const std::uint8_t> in) const {
  const bool lsbFirst = m_conventions.sBoxOutputLsbFirst;
  for (int box = 0; box < 8; ++box) {
    const std::uint8_t* b = in.data() + box * 6;
    int row = (b[0] << 1) | b[5];
    int col = (b[1] << 3) | (b[2] << 2) | (b[3] << 1) | b[4];
    int value = S_BOXSINGLE[box * 64 + row * 16 + col];
    std::uint8_t* o = out.data() + box * 4;
    for (int k = 0; k < 4; ++k) o[lsbFirst ? k : 3 - k] = (value >> k) & 1;
  }
}

// half := f(half, roundKey).
void DESAlgorithmNew::F_FUNC(Bits half, std::span<const std::uint8_t> roundKey) {
  for (std::size_t i = 0; i < F_FUNC_MR.size(); ++i) F_FUNC_MR[i] = half[E_TABLE[i] - 1] ^ roundKey[i];
  // TRANSFORM_TMP is free during the rounds, because RunDes has already moved the block on to
  // DES_RUN_M. DES_RUN_TMP is not: it holds the half that the round still needs.
  Bits sOut = Bits(TRANSFORM_TMP).first(32);
  S_FUNC(sOut, F_FUNC_MR);
  Permute(half, sOut, P_TABLE);
}

// Overwrites DES_RUN_TMP, so it may run before or after the rounds but not inside one.
void DESAlgorithmNew::SwapHalves(Bits left, Bits right) {
  DesCopy::Copy(left, 0, DES_RUN_TMP, 0, 32);
  DesCopy::Copy(right, 0, left, 0, 32);
  DesCopy::Copy(DES_RUN_TMP, 0, right, 0, 32);
}

void DESAlgorithmNew::SetKey(std::span<const std::uint8_t, 8> key) {
  ByteToBit(key, TRANSFORM_TMP);
  Bits cd = Bits(K).first(56);
  Permute(cd, TRANSFORM_TMP, PC1_Table);
  // The halves keep turning from where the previous round left them, so the round keys must be
  // made in this order.
  for (int i = 0; i < 16; ++i) {
    RotateL(cd.first(28), LOOP_TABLE[i]);
    RotateL(cd.subspan(28, 28), LOOP_TABLE[i]);
    Permute(subKey[i], cd, PC2_TABLE);
  }
}

// in is read completely before out is written, so both may be the same block. A direction other
// than ENCRYPT deciphers.
void DESAlgorithmNew::RunDes(int direction, std::span<const std::uint8_t, 8> in, std::span<std::uint8_t, 8> out) {
  // Both halves are views into DES_RUN_M, so the rounds change the block itself and the last
  // permutation can read it whole.
  Bits left = Bits(DES_RUN_M).first(32);
  Bits right = Bits(DES_RUN_M).subspan(32, 32);
  ByteToBit(in, TRANSFORM_TMP);
  Permute(DES_RUN_M, TRANSFORM_TMP, IP_TABLE);
  if (direction == ENCRYPT) {
    // left, right := right, left ^ f(right).
    for (int i = 0; i < 16; ++i) {
      // F_FUNC overwrites right in place, so its old value is kept here to become the new left.
      DesCopy::Copy(right, 0, DES_RUN_TMP, 0, 32);
      F_FUNC(right, subKey[i]);
      for (int k = 0; k < 32; ++k) right[k] ^= left[k];
      DesCopy::Copy(DES_RUN_TMP, 0, left, 0, 32);
    }
    if (m_conventions.finalSwap) SwapHalves(left, right);
  } else {
    // The exact inverse: undo the swap, then left, right := right ^ f(left), left.
    if (m_conventions.finalSwap) SwapHalves(left, right);
    // The round keys are taken backwards. After an enciphering round left holds the old right, so
    // f(left) is the very value that was mixed in; XORing it a second time gives back the old
    // left.
    for (int i = 15; i >= 0; --i) {
      DesCopy::Copy(left, 0, DES_RUN_TMP, 0, 32);
      F_FUNC(left, subKey[i]);
      for (int k = 0; k < 32; ++k) left[k] ^= right[k];
      DesCopy::Copy(DES_RUN_TMP, 0, right, 0, 32);
    }
  }
  // Permute cannot write to the array it reads, and TRANSFORM_TMP is free again after the last
  // round.
  Bits result = Bits(TRANSFORM_TMP).first(64);
  Permute(result, DES_RUN_M, IPR_TABLE);
  BitToByte(result, out);
}

// Counts bytes, not characters, so a character of several UTF-8 bytes can be cut at the eighth
// byte.
void DESAlgorithmNew::SetKeyFromText(std::string_view key) {
  std::array<std::uint8_t, 8> block{};
  std::copy_n(key.begin(), std::min<std::size_t>(key.size(), block.size()), block.begin());
  SetKey(block);
}

std::string DESAlgorithmNew::EncodePwd(std::string_view text, std::string_view key) {
  // Replaces all round keys, so a key set earlier on this instance has no effect on the result or
  // on later blocks.
  SetKeyFromText(key);
  std::u16string units = crypto::Utf8ToUtf16(text);
  std::vector<std::uint8_t> data;
  data.reserve(units.size() * 2 + 8);
  for (char16_t u : units) {
    // Low byte first: 'A' becomes 41 00, and four UTF-16 units fill one block.
    data.push_back(static_cast<std::uint8_t>(u & 0xFF));
    data.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  PadToBlocks(data);

  std::string out;
  out.reserve(data.size() * 3);
  std::array<std::uint8_t, 8> cipher;
  for (std::size_t at = 0; at < data.size(); at += 8) {
    RunDes(ENCRYPT, std::span<const std::uint8_t, 8>(data.data() + at, 8), cipher);
    for (std::uint8_t b : cipher) {
      // 0x41 is written as "A" and 0x2B as "%2B". The byte value of '%' is itself escaped, so a
      // '%' in the output always starts an escape.
      if (IsAsciiLetterOrDigit(b)) {
        out += static_cast<char>(b);
      } else {
        out += '%';
        out += HEXCODE[DesCopy::MoveByte(b, 4)];
        out += HEXCODE[b & 0x0F];
      }
    }
  }
  return out;
}

std::string DESAlgorithmNew::DecodePwd(std::string_view text, std::string_view key) {
  std::u16string chars = crypto::Utf8ToUtf16(text);
  std::vector<std::uint8_t> data;
  data.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size();) {
    char16_t c = chars[i++];
    // A unit that is no ASCII letter or digit counts as the start of an escape, whether or not it
    // is '%'.
    if (IsAsciiLetterOrDigit(c)) {
      data.push_back(static_cast<std::uint8_t>(c));
      continue;
    }
    // i is already past the escape sign, so two more units have to remain.
    if (i + 2 > chars.size()) break;
    // "%2B" gives 2 * 16 + 11 = 43, which is 0x2B again.
    data.push_back(static_cast<std::uint8_t>(DigitValue(chars[i]) * 16 + DigitValue(chars[i + 1])));
    i += 2;
  }
  PadToBlocks(data);

  SetKeyFromText(key);
  std::u16string units;
  units.reserve(data.size() / 2);
  std::array<std::uint8_t, 8> plain;
  for (std::size_t at = 0; at < data.size(); at += 8) {
    RunDes(DECRYPT, std::span<const std::uint8_t, 8>(data.data() + at, 8), plain);
    // Joins low and high byte, the reverse of the split in EncodePwd. Zero padding of the plain
    // text turns up as NUL units at the end.
    for (int k = 0; k < 8; k += 2) units += static_cast<char16_t>(plain[k] | (plain[k + 1] << 8));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  return crypto::Utf16ToUtf8(units);
}
