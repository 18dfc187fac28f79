#pragma once
// DESAlgorithmNew: the login password cipher the game server shares. The block
// cipher is DES with three bit conventions that differ from the standard; they
// are parameters so that the same code also runs standard DES (which is how its
// tables and rounds are checked against the published known answers).
//
// Each instance keeps its own work buffers (one bit per byte), so an instance
// must not be used from two threads at once; each caller creates its own.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct DesConventions {
  // Bit i (1-based) of a block or key is bit (i-1) mod 8 of byte (i-1) div 8
  // counted from the least significant end (standard: from the most significant).
  bool lsbFirstBits = true;
  // Each S-box value is written into its four output bits lowest bit first.
  bool sBoxOutputLsbFirst = true;
  // The halves are swapped after the last round (the standard; the server's variant does not).
  bool finalSwap = false;

  static constexpr DesConventions Standard() { return {false, false, true}; }
};

class DESAlgorithmNew {
 public:
  static constexpr int ENCRYPT = 0;
  static constexpr int DECRYPT = 1;

  explicit DESAlgorithmNew(DesConventions conventions = {});

  // The text's UTF-16LE bytes, zero-padded to whole 8-byte blocks, enciphered
  // block by block with the first 8 bytes of the key (zero-padded), written as
  // ASCII letters and digits with every other byte as "%XX".
  std::string EncodePwd(std::string_view text, std::string_view key);
  // The inverse of EncodePwd; trailing NUL characters are dropped. Never fails:
  // a cut "%X" escape at the end is ignored and a partial last block is zero-padded.
  std::string DecodePwd(std::string_view text, std::string_view key);

  // The block cipher: SetKey computes the 16 round keys, RunDes transforms one block.
  void SetKey(std::span<const std::uint8_t, 8> key);
  void RunDes(int direction, std::span<const std::uint8_t, 8> in, std::span<std::uint8_t, 8> out);

 private:
  using Bits = std::span<std::uint8_t>;

  void ByteToBit(std::span<const std::uint8_t> in, Bits out) const;
  void BitToByte(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
  void Permute(Bits out, std::span<const std::uint8_t> in, std::span<const std::uint8_t> table);
  void RotateL(Bits bits, int shift);
  void F_FUNC(Bits half, std::span<const std::uint8_t> roundKey);
  void S_FUNC(Bits out, std::span<const std::uint8_t> in) const;
  void SwapHalves(Bits left, Bits right);
  void SetKeyFromText(std::string_view key);

  DesConventions m_conventions;
  std::array<std::uint8_t, 64> K{};
  std::array<std::array<std::uint8_t, 48>, 16> subKey{};
  std::array<std::uint8_t, 64> DES_RUN_M{};
  std::array<std::uint8_t, 32> DES_RUN_TMP{};
  std::array<std::uint8_t, 48> F_FUNC_MR{};
  std::array<std::uint8_t, 256> ROTATE_TMP{};
  std::array<std::uint8_t, 256> TRANSFORM_TMP{};
};
