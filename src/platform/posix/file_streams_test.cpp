#include "platform/file_streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "testing/temp_folder.h"

namespace tavisto {
namespace {

struct Plant {
  const char* name;
  std::function<void(TempFolder&, const std::string& path)> make;
  int openError;  // of openInputFile; 0: it opens
};

// What an editor may leave at a file's place. A FIFO without a writer would block a reader
// for ever, and /dev/zero would never end.
const Plant kPlants[] = {
    {"FIFO", [](TempFolder&, const std::string& path) { ::mkfifo(path.c_str(), 0600); }, EINVAL},
    {"link to /dev/zero", [](TempFolder&, const std::string& path) { ::symlink("/dev/zero", path.c_str()); }, EINVAL},
    {"link to a FIFO", [](TempFolder& folder, const std::string& path) {
       ::mkfifo((folder / "fifo").c_str(), 0600);
       ::symlink((folder / "fifo").c_str(), path.c_str());
     }, EINVAL},
    {"link to a file", [](TempFolder& folder, const std::string& path) {
       folder.write("target", "kept");
       ::symlink((folder / "target").c_str(), path.c_str());
     }, 0},
    {"folder", [](TempFolder&, const std::string& path) { ::mkdir(path.c_str(), 0700); }, EISDIR},
};

TEST(FileStreamsTest, AReadFileTellsItsSizeAndReadsWithoutWaiting) {
  TempFolder folder;
  folder.write("f", "abc");
  Opened<InputFile> opened = openInputFile(folder / "f");
  ASSERT_NE(opened.file, nullptr);
  EXPECT_EQ(opened.file->size(), 3);
  char buffer[8];
  EXPECT_EQ(opened.file->read(buffer, sizeof buffer), 3);
  EXPECT_EQ(opened.file->read(buffer, sizeof buffer), 0);
}

TEST(FileStreamsTest, OnlyARegularFileIsReadAndACreatedFileIsANewOne) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.name);
    TempFolder folder;
    plant.make(folder, folder / "f");
    Opened<InputFile> read = openInputFile(folder / "f");
    EXPECT_EQ(read.error, plant.openError);
    EXPECT_EQ(read.file != nullptr, plant.openError == 0);
    read.file.reset();

    Opened<OutputFile> opened = createOutputFile(folder / "f");
    if (plant.openError == EISDIR) {
      EXPECT_EQ(opened.file, nullptr);
      EXPECT_EQ(opened.error, EISDIR);
      continue;
    }
    ASSERT_NE(opened.file, nullptr) << opened.error;
    EXPECT_EQ(opened.file->write("new"), 0);
    EXPECT_EQ(opened.file->close(), 0);
    struct stat info;
    ASSERT_EQ(::lstat((folder / "f").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(folder.read("f"), "new");
    // A link was replaced, never followed.
    if (folder.exists("target")) {
      EXPECT_EQ(folder.read("target"), "kept");
    }
  }
}

// Writing over the start keeps what lies beyond, writes what is buffered first, and grows the
// file where the bytes are longer.
TEST(FileStreamsTest, OverwritingTheStartKeepsTheRest) {
  TempFolder folder;
  Opened<OutputFile> opened = createOutputFile(folder / "f");
  ASSERT_NE(opened.file, nullptr);
  OutputFile& file = *opened.file;
  EXPECT_EQ(file.write("abcdef"), 0);
  EXPECT_EQ(file.overwriteStart("XY"), 0);
  EXPECT_EQ(folder.read("f"), "XYcdef") << "on the disk at once, the buffered bytes first";
  EXPECT_EQ(file.overwriteStart("0123456789"), 0);
  EXPECT_EQ(folder.read("f"), "0123456789");
  EXPECT_EQ(file.close(), 0);
}

}  // namespace
}  // namespace tavisto
