-- Uyghur shaping as a script of a Uyghur release calls it (texts are UTF-8).
local check = require("check")

local function utf8(...)
  local out = {}
  for _, cp in ipairs({ ... }) do
    if cp < 0x80 then
      out[#out + 1] = string.char(cp)
    elseif cp < 0x800 then
      out[#out + 1] = string.char(0xC0 + math.floor(cp / 64), 0x80 + cp % 64)
    else
      out[#out + 1] = string.char(0xE0 + math.floor(cp / 4096), 0x80 + math.floor(cp / 64) % 64, 0x80 + cp % 64)
    end
  end
  return table.concat(out)
end

check.equal(ArabicUtils.ToEx(utf8(0x0628, 0x0644, 0x0627)), utf8(0xFE91, 0xFEFC), "beh + lam-alef ligature")
check.equal(ArabicUtils.ToEx(utf8(0x0644, 0x0627)), utf8(0xFEDF, 0xFE8E), "two letters: no ligature")
check.equal(ArabicUtils.ToBase(utf8(0xFEFB)), utf8(0x0644, 0x0627), "ligature back to base letters")
check.equal(ArabicUtils.ProLA_HAMZE(utf8(0xFEE0, 0xFE8E)), utf8(0xFEFC), "ligature pass")
check.equal(ArabicUtils.ToSelawen(utf8(0x0626, 0x0627, 0x0644, 0x0645, 0x0627)), "alma", "transliteration")
check.equal(ArabicUtils.GetExChar(0x0628, UyHarp.BASH), 0xFE91, "a code point in, a code point out")
check.equal(ArabicUtils.GetExChar(utf8(0x0628), UyHarp.AHIR), utf8(0xFE90), "a character in, a character out")
check.equal(ArabicUtils.GetExChar("a", UyHarp.BASH), "a", "a Latin letter is unchanged")
check.equal(ArabicUtils.GetExChar(0x0628, 9), 0x0628, "a form outside the four")
check.equal(ArabicUtils.ContainsInArray({ "a", utf8(0x0644), "b" }, utf8(0x0644)), 1, "index counted from 0")
check.equal(ArabicUtils.ContainsInArray({}, "a"), -1, "not found")
check.raises(function() ArabicUtils.GetExChar("ab", UyHarp.BASH) end, "ArabicUtils.GetExChar")
check.raises(function() ArabicUtils.ContainsInArray("ab", "a") end, "ArabicUtils.ContainsInArray")
check.raises(function() ArabicUtils.ToEx(nil) end, "ArabicUtils.ToEx")
check.done()
