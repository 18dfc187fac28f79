-- Utilities as scripts call them.
local check = require("check")

-- A valid identity number: 17 digits and the check character over the weights.
local function withCheck(body)
  local weights = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 }
  local chars = { "1", "0", "X", "9", "8", "7", "6", "5", "4", "3", "2" }
  local sum = 0
  for i = 1, 17 do sum = sum + tonumber(body:sub(i, i)) * weights[i] end
  return body .. chars[sum % 11 + 1]
end
local adult = withCheck("11010519800101001")
local valid, ofAge = IdUtils.CheckIDCard(adult)
check.that(valid and ofAge, "a valid adult number")
valid, ofAge = IdUtils.CheckIDCard(string.sub(adult, 1, 17))
check.that(not valid and not ofAge, "17 characters fail")
valid, ofAge = IdUtils.CheckIDCard(withCheck("11010519190101001"))
check.that(not valid and ofAge, "born 1919: fails but of age")

check.equal(MathUtils.Truncate(-1.239, 2), -1.23, "Truncate")
check.equal(StringUtils.IsChinese("中文"), false, "all-Chinese text")
check.equal(StringUtils.IsChinese("中a"), true, "one Latin letter")
local map = StringUtils.ParseDictionary("a: 1|b:2||")
check.equal(map.a, "1", "trimmed value")
check.equal(map.b, "2", "second piece")
check.raises(function() StringUtils.ParseDictionary("nocolon") end, "StringUtils.ParseDictionary")
check.equal(#IdUtils.GetNewGuid(), 32, "guid length")
local a, b = IdUtils.GenerateId(), IdUtils.GenerateId()
check.equal(b - a, 1, "ids in one second are consecutive")
local n = RandomHelper.RangeInt(3, 4)
check.equal(n, 3, "RangeInt is below max")
check.that(DateUtils.UnixStampToDate(0).Year >= 1969, "dates")
check.raises(function() MathUtils.Truncate("x", 1) end, "MathUtils.Truncate: argument 1 expected number")
LogUtils.Log("utilities: {0} and {1}", "text", 7)
check.done()
