#include "platform/mapped_file.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "platform/file_streams.h"
#include "platform/testing/small_tmpfs.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

struct Way {
  const char* name;
  Mapping mapping;
};
const Way kWays[] = {{"mapped", Mapping::WhereItWorks}, {"written", Mapping::Never}};

// The file's bytes before its first NUL; the rest must be NULs only (room reserved ahead).
std::string textBeforeNuls(const std::string& bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string::npos) return bytes;
  EXPECT_EQ(bytes.find_first_not_of('\0', nul), std::string::npos) << "bytes after the NULs";
  return bytes.substr(0, nul);
}

std::string numberedLine(int i) { return "/some/folder/file_" + std::to_string(i) + ".txt\r\n"; }

// Writes, a long write across windows, a cut back and the writes after it, as the file shows
// them between the steps: a mapped write is in the file before its flush.
TEST(LogFileTest, HoldsEveryFlushedWriteAndEndsAtItsLengthWhenSyncedOrClosed) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TempFolder folder;
    const std::string path = folder / "log";
    Opened<OutputFile> opened = createLogFile(path, way.mapping);
    ASSERT_NE(opened.file, nullptr);
    OutputFile& file = *opened.file;

    ASSERT_EQ(file.write("first\r\n"), 0);
    EXPECT_EQ(textBeforeNuls(folder.read("log")), way.mapping == Mapping::Never ? "" : "first\r\n");
    ASSERT_EQ(file.flush(), 0);
    EXPECT_EQ(textBeforeNuls(folder.read("log")), "first\r\n");

    std::string block;
    for (int i = 0; block.size() < (700u << 10); ++i) block += numberedLine(i);
    ASSERT_EQ(file.write(block), 0);
    ASSERT_EQ(file.flush(), 0);
    EXPECT_EQ(textBeforeNuls(folder.read("log")), "first\r\n" + block);

    ASSERT_EQ(file.truncate(7), 0);
    EXPECT_EQ(folder.read("log"), "first\r\n");
    ASSERT_EQ(file.write("second\r\n"), 0);
    ASSERT_EQ(file.sync(), 0);
    EXPECT_EQ(folder.read("log"), "first\r\nsecond\r\n");
    ASSERT_EQ(file.write("third\r\n"), 0);
    ASSERT_EQ(file.flush(), 0);
    ASSERT_EQ(file.overwriteStart("FIRST"), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(folder.read("log"), "FIRST\r\nsecond\r\nthird\r\n");
    EXPECT_EQ(file.write("late"), EBADF);
  }
}

// A file that can grow no further fails the write that would pass the limit, storing none of
// it, and keeps every byte before it; the writes after a cut back to less go on.
TEST(LogFileTest, AWriteThatFindsNoRoomFailsWholeAndKeepsTheWritesBefore) {
  constexpr std::uint64_t kLimit = 100 << 10;
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TempFolder folder;
    Opened<OutputFile> opened = createLogFile(folder / "log", way.mapping);
    ASSERT_NE(opened.file, nullptr);
    OutputFile& file = *opened.file;
    std::string written;
    int error = 0;
    {
      const FileSizeLimit limit(kLimit);
      for (int i = 0; error == 0; ++i) {
        const std::string line = numberedLine(i);
        error = file.write(line);
        if (error == 0) error = file.flush();
        if (error == 0) written += line;
      }
      EXPECT_EQ(error, EFBIG);
      EXPECT_GT(written.size() + numberedLine(0).size(), kLimit - 64);
      EXPECT_EQ(file.truncate(static_cast<long long>(written.size())), 0);
      EXPECT_EQ(textBeforeNuls(folder.read("log")), written);
    }
    ASSERT_EQ(file.write("last\r\n"), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(folder.read("log"), written + "last\r\n");
  }
}

// A writer killed at a random point has left every write it flushed, then at most the start
// of the one in flight, then NULs only.
TEST(LogFileTest, AKilledWriterLeavesEveryFlushedWrite) {
  std::mt19937 random(20261215);
  for (const Way& way : kWays) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      SCOPED_TRACE(std::string(way.name) + " " + std::to_string(attempt));
      TempFolder folder;
      int pipeEnds[2];
      ASSERT_EQ(::pipe(pipeEnds), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(pipeEnds[0]);
        Opened<OutputFile> opened = createLogFile(folder / "log", way.mapping);
        for (int i = 0; opened.file; ++i) {
          if (opened.file->write(numberedLine(i)) != 0 || opened.file->flush() != 0) ::_exit(2);
          if (::write(pipeEnds[1], "+", 1) != 1) ::_exit(3);
        }
        ::_exit(1);
      }
      ::close(pipeEnds[1]);
      const int flushedAtLeast = std::uniform_int_distribution<int>(1, 40000)(random);
      char mark;
      int flushed = 0;
      while (flushed < flushedAtLeast && ::read(pipeEnds[0], &mark, 1) == 1) ++flushed;
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      ::close(pipeEnds[0]);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
      ASSERT_EQ(flushed, flushedAtLeast);

      const std::string text = textBeforeNuls(folder.read("log"));
      std::string expected;
      int lines = 0;
      while (expected.size() < text.size()) expected += numberedLine(lines++);
      EXPECT_GE(lines, flushedAtLeast);
      EXPECT_TRUE(expected.starts_with(text)) << "a write out of order";
    }
  }
}

// Room reserved is the file's to write whatever fills the disk after it: the writes up to it
// succeed on a disk that another file has filled meanwhile, a reservation beyond what the disk
// holds fails with ENOSPC, and the file still ends at the bytes written. A mapped log file, one
// written with write(2), and a file of createOutputFile alike.
TEST(LogFileTest, ReservedRoomStaysTheFilesOnAFullDisk) {
  struct Case {
    const char* name;
    Opened<OutputFile> (*create)(const std::string& path);
  };
  const Case cases[] = {
      {"mapped", [](const std::string& path) { return createLogFile(path, Mapping::WhereItWorks); }},
      {"written", [](const std::string& path) { return createLogFile(path, Mapping::Never); }},
      {"output file", [](const std::string& path) { return createOutputFile(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.makeFolder("disk");
    const SmallTmpfs tmpfs(folder / "disk", "512k");
    if (!tmpfs.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs CAP_SYS_ADMIN)";
    Opened<OutputFile> opened = c.create(folder / "disk/log");
    ASSERT_NE(opened.file, nullptr);
    OutputFile& file = *opened.file;
    std::string text;
    for (int i = 0; text.size() < (100u << 10); ++i) text += numberedLine(i);
    ASSERT_EQ(file.reserve(static_cast<long long>(text.size())), 0);

    // Another file takes every page left.
    const int filler = ::open((folder / "disk/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(filler, 0);
    const std::string page(4096, 'f');
    while (::write(filler, page.data(), page.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(filler);

    for (std::size_t start = 0; start < text.size(); start += 1000) {
      ASSERT_EQ(file.write(std::string_view(text).substr(start, 1000)), 0) << start;
      ASSERT_EQ(file.flush(), 0) << start;
    }
    EXPECT_EQ(file.reserve(1 << 20), ENOSPC);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(folder.read("disk/log"), text);
  }
}

}  // namespace
}  // namespace tavisto
