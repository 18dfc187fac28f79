-- What the wire reader and the socket client raise for scripts, and the
-- date-time a reader gives back.
local check = require("check")

local function le32(n)
  n = n % 4294967296
  return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, math.floor(n / 16777216) % 256)
end

local r = NetReader.New()
r:SetBuffer(string.char(7))
check.equal(r:GetRecordNumber(), 7, "the one byte")
check.raises(function() r:GetRecordNumber() end, "NetReader.GetRecordNumber", "past the end raises")

-- Negative lengths raise, given or read from the body; short bodies still only log.
local cases = {
  { "GetString(-1)", function(x) return x:GetString(-1) end, "" },
  { "ReadBytes(-2)", function(x) return x:ReadBytes(-2) end, "" },
  { "ReadString", function(x) return x:ReadString() end, le32(-5) },
  { "ReadBytes()", function(x) return x:ReadBytes() end, le32(-1) },
  { "ReadReverseString", function(x) return x:ReadReverseString() end, string.char(255, 255, 255, 255) },
}
for _, c in ipairs(cases) do
  local reader = NetReader.New()
  reader:SetBuffer(c[3] .. "abc")
  check.raises(function() c[2](reader) end, "negative length", c[1])
end
local short = NetReader.New()
short:SetBuffer(le32(10) .. "ab")
check.equal(short:ReadString(), nil, "a length past the end logs and gives nil")

-- A header field past the end of the package raises; a wrong length field is only false.
local function header(desc, descLen)
  local body = le32(0) .. le32(9) .. le32(descLen) .. desc
  return le32(#body + 4) .. body
end
local p = NetReader.New()
check.raises(function() p:PushNetStream(header("ab", 50), 1, 0) end, "NetReader.PushNetStream",
  "a description longer than the package")
check.equal(p:PushNetStream(le32(99) .. "xyz", 1, 0), false, "a length field that is not the length")
check.equal(p.StatusCode, 10000, "no header then")

-- GetDateTime gives the surface's date-time object.
local t = NetReader.New()
t:SetBuffer(le32(86400 * 365) .. le32(0))
local d = t:GetDateTime()
check.equal(d.Year, tonumber(os.date("%Y", 86400 * 365)), "the year of the local time")
check.equal(d:ToString(), os.date("%Y/", 86400 * 365) .. tonumber(os.date("%m", 86400 * 365)) .. "/" ..
  tonumber(os.date("%d", 86400 * 365)) .. " " .. tonumber(os.date("%H", 86400 * 365)) .. os.date(":%M:%S", 86400 * 365),
  "ToString works on it")
check.equal(tostring(NetReader.New():GetDateTime()), "1/1/1 0:00:00", "an empty body gives the minimum date")

-- A port that is not a number raises; an address of the other family says so.
local client = KorvNetClient.Create()
client:SetUrl("127.0.0.1:http8")
check.raises(function() client:Open() end, "not a decimal number", "a non-numeric port")
check.raises(function() client:Open() end, "KorvNetClient.Open", "naming the function")
local v6 = SocketConnect.New("::1", 9, NetWriter.New())
check.raises(function() v6:Connect() end, "address family not supported", "::1 over the IPv4 transport")
v6:Dispose()

check.done()
