/*
 * Tests recursive deletion on real folders, each test in its own temporary root. The plain fixture
 * covers full trees, links and missing folders. The locked fixture takes write permission from the
 * target's parent, so the contents can be deleted but the target itself cannot, and runs the
 * deletion in a forked child. The log shows whether a first attempt failed: a warning is written
 * between the two attempts, and a clean deletion logs nothing.
 */
#include "util/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "log_capture.h"

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the string
    // then holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "bc_util_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // mkdtemp gives access to the owner only. The unprivileged child of the locked tests must be
    // able to pass through this folder to reach its target.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    // Errors go into `ec` so that clean-up does not throw. Folders get their owner permissions
    // back before removal, since a read-only parent would keep its entries. Symlinks are skipped
    // because changing permissions would follow them.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root_, ec))
      if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  static void Write(const fs::path& path, const std::string& text = "data") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  fs::path root_;
};

TEST_F(FileUtilsTest, DeletesTheWholeTree) {
  fs::path target = root_ / "target";
  Write(target / "a.txt");
  Write(target / "sub" / "b.bin");
  Write(target / "sub" / "deeper" / "c");
  fs::create_directories(target / "empty");
  Write(target / ".hidden");

  LogCapture log;
  std::string error;
  EXPECT_TRUE(FileUtils::DeleteFilesRecursively(target.string(), &error)) << error;
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::exists(root_));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(FileUtilsTest, LinksAreRemovedNotFollowed) {
  fs::path outside = root_ / "outside";
  Write(outside / "keep.txt");
  fs::path target = root_ / "target";
  Write(target / "own.txt");
  fs::create_directory_symlink(outside, target / "folder-link");
  fs::create_symlink(outside / "keep.txt", target / "file-link");
  fs::create_symlink(root_ / "missing", target / "dangling");

  EXPECT_TRUE(FileUtils::DeleteFilesRecursively(target.string()));
  // symlink_status looks at the entry itself, without following a link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(FileUtilsTest, MissingFolderIsAnError) {
  std::string error;
  EXPECT_FALSE(FileUtils::DeleteFilesRecursively((root_ / "nope").string(), &error));
  EXPECT_NE(error.find("nope"), std::string::npos) << error;
}

// The folder's own removal fails while its parent is read-only. Root ignores
// permissions, so the deletion runs in a child process as an unprivileged
// user; the exit status carries the findings back.
class LockedParentTest : public FileUtilsTest {
 protected:
  void SetUp() override {
    FileUtilsTest::SetUp();
    parent_ = root_ / "parent";
    target_ = parent_ / "target";
    Write(target_ / "a.txt");
    Write(target_ / "sub" / "b.txt");
    // As root, the tree is handed to the user the child will become, so that it may delete the
    // contents. Otherwise the tree already belongs to the current user.
    if (geteuid() == 0) {
      for (const auto& e : fs::recursive_directory_iterator(root_)) {
        ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0);
      }
    }
    // Comes last, because an ordinary user could not create the target once the parent has lost
    // its write permission.
    fs::permissions(parent_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
  }

  // Runs `body` in a child as an unprivileged user; returns its exit status.
  int RunUnprivileged(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
      // The group is changed first: after setuid the process no longer has the right to change it.
      // Exit code 90 marks a failed switch, apart from the codes the bodies return.
      if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(90);
      // _exit ends the child without running the exit handlers inherited from the test program.
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and yields -1, which no body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static constexpr uid_t kNobody = 65534;
  fs::path parent_, target_;
};

TEST_F(LockedParentTest, SecondFailureIsReported) {
  int status = RunUnprivileged([&] {
    // Created inside the child, because lines logged there never reach the parent's memory. Each
    // check returns its own code, so the status tells which one failed.
    LogCapture log;
    std::string error;
    if (FileUtils::DeleteFilesRecursively(target_.string(), &error)) return 1;
    if (error.find("target") == std::string::npos) return 2;
    if (log.lines.size() != 1 || log.lines[0].first != engine::LogLevel::Warning) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(target_));
  // The target folder stays writable, so its contents are gone even though its own removal failed.
  EXPECT_FALSE(fs::exists(target_ / "a.txt"));
  EXPECT_FALSE(fs::exists(target_ / "sub"));
}

TEST_F(LockedParentTest, RetrySucceedsOnceTheLockIsReleased) {
  int status = RunUnprivileged([&] {
    // The warning is the moment between the two attempts: unlock the parent then.
    int id = engine::platform_log::AddListener([&](engine::LogLevel level, std::string_view) {
      // The listener is called during the deletion, in the child, which owns the parent folder and
      // may therefore change its mode.
      if (level == engine::LogLevel::Warning) fs::permissions(parent_, fs::perms::owner_write, fs::perm_options::add);
    });
    bool deleted = FileUtils::DeleteFilesRecursively(target_.string());
    engine::platform_log::RemoveListener(id);
    return deleted ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(target_));
}

}  // namespace
