// A downloaded bundle whose entry claims a size it does not hold is refused
// before anything that size is allocated.
#include <sys/resource.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "assets/asset_bundle.h"
#include "net_test_support.h"
#include "support/temp_dir.h"

namespace {

// Stores the low byte first, the order zip headers use, so 0x04034b50 goes out as 50 4b 03 04.
void Put16(std::string& s, uint16_t v) { s.append({char(v), char(v >> 8)}); }
void Put32(std::string& s, uint32_t v) { s.append({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); }

// A zip with one stored entry whose headers say it holds `claimed` bytes.
std::string StoredZip(const std::string& name, const std::string& data, uint32_t claimed) {
  // Taken over the real data, so the headers are wrong about the size alone and a refusal cannot
  // come from a bad checksum.
  uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
  std::string local, central, end;
  Put32(local, 0x04034b50), Put16(local, 20), Put16(local, 0), Put16(local, 0), Put32(local, 0), Put32(local, crc);
  // The stored size is the true length and the uncompressed size next to it is the claim, here and
  // again in the central record.
  Put32(local, uint32_t(data.size())), Put32(local, claimed), Put16(local, uint16_t(name.size())), Put16(local, 0);
  local += name + data;
  Put32(central, 0x02014b50), Put16(central, 20), Put16(central, 20), Put16(central, 0), Put16(central, 0);
  Put32(central, 0), Put32(central, crc), Put32(central, uint32_t(data.size())), Put32(central, claimed);
  Put16(central, uint16_t(name.size())), Put16(central, 0), Put16(central, 0), Put16(central, 0), Put16(central, 0);
  Put32(central, 0), Put32(central, 0);
  central += name;
  // One entry in total; the directory's offset equals local.size() because it directly follows the
  // local part.
  Put32(end, 0x06054b50), Put16(end, 0), Put16(end, 0), Put16(end, 1), Put16(end, 1);
  Put32(end, uint32_t(central.size())), Put32(end, uint32_t(local.size())), Put16(end, 0);
  return local + central + end;
}

// The high-water mark of resident memory, in kB on Linux. It does not go down, so a difference
// shows growth past the earlier peak.
long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(BundleEntries, AnEntryClaimingMoreThanItHoldsIsNotRead) {
  testing_support::TempDir dir;
  const std::string path = dir / "lying.bundle";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(path, std::ios::binary) << StoredZip("big.txt", "tiny", 1u << 30);
  auto bundle = vesk::AssetBundle::LoadFromFile(path, "");
  ASSERT_TRUE(bundle);
  nettest::LogCapture log;
  // Taken after loading, so the difference covers LoadAsset alone.
  long before = PeakRssKb();
  EXPECT_EQ(bundle->LoadAsset("big.txt", ""), nullptr);
  // The bound is 256 MiB, a quarter of the claimed 1 GiB.
  EXPECT_LT(PeakRssKb() - before, 256 * 1024) << "kB allocated for a 4-byte entry";
  EXPECT_TRUE(log.Contains("declares 1073741824 bytes"));
  // A truthful entry is read.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << StoredZip("small.txt", "tiny", 4);
  bundle = vesk::AssetBundle::LoadFromFile(path, "");
  ASSERT_TRUE(bundle);
  EXPECT_NE(bundle->LoadAsset("small.txt", ""), nullptr);
}

}  // namespace
