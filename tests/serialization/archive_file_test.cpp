// Archives bound to files: reading a whole file, and the flush rules (first
// write-mode flush recreates the file, later ones append what is new, errors
// are swallowed and a failed creation is not retried).
#include <gtest/gtest.h>

#include <filesystem>

#include "serialization/serialize.h"
#include "serialization/serialize_text.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ArchiveFile : public TempDirTest {};

void WriteBytes(CSerialize& ar, int32_t n, uint8_t value) {
  for (int32_t i = 0; i < n; ++i) ar.Write(value);
}

TEST_F(ArchiveFile, RecordsRoundTripThroughAFile) {
  const std::string path = Path("catalogue.bytes");
  {
    CSerialize out(SerializeType::write, path);
    out.Write(int32_t{-5});
    out.Write(std::string("name"));
    out.Write(engine::RectF{0, 0, 32, 16});
    out.Write(CSerialize::Array<engine::Vec3>(std::vector<engine::Vec3>{{1, 2, 3}}));
  }  // destruction closes, and so flushes
  CSerialize in(SerializeType::read, path);
  int32_t n = 0;
  std::string name;
  engine::RectF rect;
  CSerialize::Array<engine::Vec3> vectors;
  in.ReadWriteValue(n), in.ReadWriteValue(name), in.ReadWriteValue(rect), in.ReadWriteValue(vectors);
  EXPECT_EQ(n, -5);
  EXPECT_EQ(name, "name");
  EXPECT_EQ(rect, (engine::RectF{0, 0, 32, 16}));
  EXPECT_EQ(vectors, (std::vector<engine::Vec3>{{1, 2, 3}}));
}

TEST_F(ArchiveFile, FirstFlushReplacesTheFileAndLaterFlushesAppendOnlyWhatIsNew) {
  const std::string path = Path("out.bin");
  WriteFile(path, std::string(100, 'x'));
  CSerialize ar(SerializeType::write, path);
  EXPECT_EQ(FileBytes(path).size(), 100u);  // no file access before the first flush
  WriteBytes(ar, 10, 1);
  ar.Flush();
  EXPECT_EQ(FileBytes(path), Bytes(10, 1));
  EXPECT_EQ(ar.GetBufferSize(), 0);
  ar.Flush();  // nothing new: nothing written
  WriteBytes(ar, 6, 2);
  ar.Flush();
  Bytes expected(10, 1);
  expected.insert(expected.end(), 6, 2);
  EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(ArchiveFile, FirstWriteFlushCreatesTheFileEvenWhenEmpty) {
  const std::string path = Path("empty.bin");
  WriteFile(path, "old contents");
  CSerialize ar(SerializeType::write, path);
  ar.Flush();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(ArchiveFile, AppendModeAddsToTheExistingFile) {
  const std::string path = Path("log.bin");
  WriteFile(path, "ab");
  {
    CSerialize ar(SerializeType::append, path);
    ar.Flush();  // nothing written yet: the file stays
    ar.PushTextString("cd");
  }
  EXPECT_EQ(FileBytes(path), (Bytes{'a', 'b', 'c', 'd'}));
}

TEST_F(ArchiveFile, AFailedCreationKeepsTheDataAndIsNotRetried) {
  // The path is a non-empty folder: it can be neither removed nor created.
  const std::string path = Path("blocked");
  std::filesystem::create_directories(path + "/inside");
  CSerialize ar(SerializeType::write, path);
  WriteBytes(ar, 4, 7);
  ar.Flush();
  EXPECT_EQ(ar.GetBufferSize(), 4);  // the data stays in the stream

  // Once the way is clear, the next flush appends rather than recreating.
  std::filesystem::remove_all(path);
  WriteFile(path, "zz");
  ar.Flush();
  EXPECT_EQ(FileBytes(path), (Bytes{'z', 'z', 7, 7, 7, 7}));
  EXPECT_EQ(ar.GetBufferSize(), 0);
}

TEST_F(ArchiveFile, CloseSwitchesToReadModeAndForgetsThePath) {
  const std::string path = Path("closed.bin");
  CSerialize ar(SerializeType::write, path);
  WriteBytes(ar, 3, 5);
  ar.Close();
  EXPECT_TRUE(ar.IsLoading());
  EXPECT_EQ(FileBytes(path), Bytes(3, 5));
  ar.Flush();  // no path any more: nothing happens
  EXPECT_EQ(FileBytes(path), Bytes(3, 5));
}

TEST_F(ArchiveFile, AMissingFileReadsAsAnEmptyArchive) {
  CSerialize ar(SerializeType::read, Path("missing.bin"));
  EXPECT_EQ(ar.ReadInt32(-1), -1);
  EXPECT_EQ(ar.GetBuffer().size(), 0u);
  SerializeText text(SerializeType::read, Path("missing.txt"));
  int32_t v = 4;
  text.ReadWriteValue("v", v);
  EXPECT_EQ(v, 0);  // an empty token parses as 0
}

TEST_F(ArchiveFile, ResettingKeepsThePathAndTheCreatedFlag) {
  const std::string path = Path("reset.bin");
  CSerialize ar(SerializeType::write, path);
  WriteBytes(ar, 2, 1);
  ar.Flush();
  ar.ResetStream(SerializeType::write);
  WriteBytes(ar, 2, 2);
  ar.Flush();  // appends: the file was already created by this archive
  EXPECT_EQ(FileBytes(path), (Bytes{1, 1, 2, 2}));
}

TEST_F(ArchiveFile, TextArchivesFlushByTextSize) {
  const std::string path = Path("panels.txt");
  WriteFile(path, "stale");
  {
    SerializeText out(SerializeType::write, path);
    int32_t count = 2;
    out.ReadWriteValue("ChildCount", count);
    out.Flush();
    std::string parent = "Root";
    out.ReadWriteValue("ParentName", parent);
  }
  EXPECT_EQ(FileBytes(path), Bytes(std::string_view("ChildCount:2\r\nParentName:Root\r\n").begin(),
                                   std::string_view("ChildCount:2\r\nParentName:Root\r\n").end()));
  SerializeText in(SerializeType::read, path);
  int32_t count = 0;
  std::string parent;
  in.ReadWriteValue("ChildCount", count), in.ReadWriteValue("ParentName", parent);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(parent, "Root");
}

}  // namespace
