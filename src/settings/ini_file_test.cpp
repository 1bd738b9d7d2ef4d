/*
 * Checks IniFile mostly on text in memory and at the end on real files in a temporary folder. The
 * tables pair an input text with the value read from it, or with the whole text after an edit, so
 * a line end that changes where it should not makes a case fail. The string and integer tables use
 * a default that no readable case yields, which tells a value that was read from one that was
 * missing or malformed. The last two tests go through load() and save(), one of them where saving
 * must be refused.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/error.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// The path is only stored: tests that use this helper never load or save, so nothing is opened
// there.
IniFile fromText(std::string_view text) { return IniFile::fromText("/nowhere/t.ini", text); }

// A value of "default" means that the key must not be found.
struct ReadCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  std::string value;
};

TEST(IniFileTest, ReadsValuesTheProfileWay) {
  // Looking up k in "[S] a=1 [s] k=2" gives the default, because only the first section of a name
  // is searched. The two long values show the order of steps: 3000 characters are cut to 2047,
  // while 2047 characters in quotes come through whole, since the quotes go before the cut.
  const ReadCase cases[] = {
      {"plain", "[S]\nk=v\n", "S", "k", "v"},
      {"letter case and blanks", "[ s ]\n\t K \t=  v w  \n", "S", "k", "v w"},
      {"crlf", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"no final line end", "[S]\nk=v", "S", "k", "v"},
      {"quotes keep their blanks", "[S]\nk= \" a b \" \n", "S", "k", " a b "},
      {"one pair of quotes only", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
      {"empty quotes", "[S]\nk=\"\"\n", "S", "k", ""},
      {"a lone quote stays", "[S]\nk=\"\n", "S", "k", "\""},
      {"quote at one end stays", "[S]\nk=\"ab\n", "S", "k", "\"ab"},
      {"quotes inside stay", "[S]\nk=a\"b\"c\n", "S", "k", "a\"b\"c"},
      {"empty value", "[S]\nk=\n", "S", "k", ""},
      {"value holds =", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"cut at 2047", "[S]\nk=" + std::string(3000, 'v') + "\n", "S", "k", std::string(2047, 'v')},
      {"cut after the quotes go", "[S]\nk=\"" + std::string(2047, 'v') + "\"\n", "S", "k",
       std::string(2047, 'v')},
      {"first key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
      {"first section wins", "[S]\na=1\n[s]\nk=2\n", "S", "k", "default"},
      {"missing section", "[T]\nk=v\n", "S", "k", "default"},
      {"missing key", "[S]\nj=v\n", "S", "k", "default"},
      {"line without =", "[S]\nk\n", "S", "k", "default"},
      {"key before any section", "k=v\n[S]\n", "S", "k", "default"},
      {"header with text after it", "[S] ; note\nk=v\n", "S", "k", "v"},
      {"[ without ] is no header", "[S]\n[T\nk=v\n", "S", "k", "v"},
      {"key of another section", "[S]\n[T]\nk=v\n", "S", "k", "default"},
      {"empty file", "", "S", "k", "default"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fromText(c.text).readString(c.section, c.key, "default"), c.value);
  }
}

// The value goes into the line as it stands, quotes and blanks included, so these cases also cover
// the trimming done by readString().
struct IntegerCase {
  const char* value;
  int expected;  // -7 is the default
};

TEST(IniFileTest, ReadsIntegersInTheirForms) {
  // Both bounds are tried from each side: 2147483647 and -2147483648 are read, and one step
  // further out gives the default. "$80000000" is 2147483648 and so out of range, not a negative
  // number, while "-0x80000000" just fits. The lowest int is spelled -2147483647 - 1 because
  // 2147483648 is no int literal.
  const IntegerCase cases[] = {
      {"12", 12},          {"12 ", 12},           {"  12", 12},           {"\"12\"", 12},
      {"007", 7},          {"+5", 5},             {"-5", -5},             {"-0", 0},
      {"$1F", 31},         {"0x1F", 31},          {"x1f", 31},            {"X1f", 31},
      {"0X1f", 31},        {"-$10", -16},         {"$7FFFFFFF", 2147483647},
      {"2147483647", 2147483647},                 {"-2147483648", -2147483647 - 1},
      {"-0x80000000", -2147483647 - 1},           {"2147483648", -7},     {"-2147483649", -7},
      {"$80000000", -7},   {"99999999999999999999", -7},                  {"", -7},
      {"$", -7},           {"0x", -7},            {"-", -7},              {"12a", -7},
      {"1 2", -7},         {"1.5", -7},           {"++1", -7},            {"0x-1", -7},
      {"$G", -7},          {"true", -7},          {"1e3", -7},            {"00x1F", -7},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fromText(std::string("[S]\nk=") + c.value + "\n").readInteger("S", "k", -7), c.expected);
  }
  // A missing section returns the default before anything is parsed, unlike the malformed values
  // above.
  EXPECT_EQ(fromText("").readInteger("S", "k", -7), -7);
}

TEST(IniFileTest, ReadsBooleansAsIntegers) {
  // Where a number is read, the default passed is the opposite of the expected result, so the
  // answer cannot come from the default. For "word" and "missing" the default itself is expected
  // back.
  const IniFile file = fromText("[S]\none=1\ntwo=2\nminus=-1\nzero=0\nword=true\nhex=$0\n");
  EXPECT_TRUE(file.readBool("S", "one", false));
  EXPECT_TRUE(file.readBool("S", "two", false));
  EXPECT_TRUE(file.readBool("S", "minus", false));
  EXPECT_FALSE(file.readBool("S", "zero", true));
  EXPECT_FALSE(file.readBool("S", "hex", true));
  EXPECT_FALSE(file.readBool("S", "word", false));
  EXPECT_TRUE(file.readBool("S", "word", true));
  EXPECT_TRUE(file.readBool("S", "missing", true));
}

TEST(IniFileTest, VisitsEachKeyOnceInFileOrder) {
  const IniFile file = fromText("[S]\n b = \"1\" \n; note\nA=2\nB=3\n\n[T]\nc=4\n[s]\nd=5\n");
  std::string seen;
  file.forEachKey("s", [&](std::string_view key, const std::string& value) {
    seen += std::string(key) + ":" + value + ";";
  });
  // B=3 repeats b, the note has no '=', and the second [s] is not visited. Names keep their
  // written case, so A stays A although it is matched as a.
  EXPECT_EQ(seen, "b:1;A:2;");
}

// The edit may make several calls on the parsed file; after is the complete text expected from it.
struct WriteCase {
  const char* name;
  std::string before;
  std::function<void(IniFile&)> edit;
  std::string after;
};

TEST(IniFileTest, WritesInPlaceAndKeepsOtherText) {
  // Where an input ends its lines in "\n", a line written anew stands out by its "\r\n". The
  // expected texts therefore show which lines were touched as well as what they say.
  const WriteCase cases[] = {
      {"creates the file's first section", "",
       [](IniFile& f) { f.writeString("S", "k", "v"); }, "[S]\r\nk=v\r\n"},
      {"replaces the line in place, keeping the key's name", "top\n[S]\na=1\n K =2\nb=3\n",
       [](IniFile& f) { f.writeString("s", "k", "9"); }, "top\n[S]\na=1\nK=9\r\nb=3\n"},
      {"adds after the section's last line, before blank lines", "[S]\na=1\n; note\n\n\n[T]\nb=2\n",
       [](IniFile& f) { f.writeInteger("S", "k", -4); }, "[S]\na=1\n; note\nk=-4\r\n\n\n[T]\nb=2\n"},
      {"adds to the first of two sections", "[S]\na=1\n[s]\nb=2\n",
       [](IniFile& f) { f.writeBool("S", "b", true); }, "[S]\na=1\nb=1\r\n[s]\nb=2\n"},
      {"a new section goes to the end after a blank line", "pre\r\n[T]\r\nb=2",
       [](IniFile& f) { f.writeBool("S", "k", false); }, "pre\r\n[T]\r\nb=2\r\n\r\n[S]\r\nk=0\r\n"},
      {"an erased section written anew goes to the end", "pre\n[S]\na=1\n; note\n[T]\nb=2\n\n",
       [](IniFile& f) {
         // The note goes with its section. The blank line that ends [T] then already separates the
         // new [S], so no second one is added.
         f.eraseSection(" s ");
         f.writeString("S", "k", "v");
       },
       "pre\n[T]\nb=2\n\n[S]\r\nk=v\r\n"},
      {"erasing removes every section of the name", "[S]\na=1\n[T]\nb=2\n[S]\nc=3\n",
       [](IniFile& f) { f.eraseSection("S"); }, "[T]\nb=2\n"},
      {"erasing a missing section changes nothing", "x\n[T]\nb=2\n",
       [](IniFile& f) { f.eraseSection("S"); }, "x\n[T]\nb=2\n"},
      {"a value is cut at a line break", "",
       [](IniFile& f) { f.writeString("S", "k", "a\nb=c"); }, "[S]\r\nk=a\r\n"},
      {"several keys keep their order", "",
       [](IniFile& f) {
         f.writeString("S", "b", "1");
         f.writeString("S", "a", "2");
         // B matches the existing b, so its line changes in place: the value becomes 3, while the
         // name and the order stay.
         f.writeString("S", "B", "3");
       },
       "[S]\r\nb=3\r\na=2\r\n"},
      {"every line that is not rewritten keeps its bytes", "; x\r\n[S]\r\na=1\n b = 2 \r\n[T]\nc=3\r",
       [](IniFile& f) { f.writeString("S", "a", "5"); }, "; x\r\n[S]\r\na=5\r\n b = 2 \r\n[T]\nc=3\r"},
      {"a last line without its line end gets one when a line follows", "[T]\nc=3\r",
       [](IniFile& f) { f.writeString("S", "k", "v"); }, "[T]\nc=3\r\n\r\n[S]\r\nk=v\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile file = fromText(c.before);
    c.edit(file);
    EXPECT_EQ(file.text(), c.after);
    // What was written reads back from the written text.
    EXPECT_EQ(fromText(file.text()).text(), c.after);
  }
}

TEST(IniFileTest, SavesAndLoadsThroughTheDisk) {
  TempFolder folder;
  folder.write("t.ini", "pre\r\n[S]\r\na=1\r\n");
  IniFile file = IniFile::load(folder / "t.ini");
  EXPECT_EQ(file.path(), folder / "t.ini");
  // The quotes are part of the value given and land in the file as they are. Reading takes them
  // off again, which is how the blanks around v survive.
  file.writeString("S", "k", "\" v \"");
  file.save();
  EXPECT_EQ(folder.read("t.ini"), "pre\r\n[S]\r\na=1\r\nk=\" v \"\r\n");
  // A second load() reads what is on the disk, not what the first object holds in memory.
  EXPECT_EQ(IniFile::load(folder / "t.ini").readString("S", "k", ""), " v ");
}

TEST(IniFileTest, AFileThatCannotBeReadIsNotReplaced) {
  TempFolder folder;
  // A folder under the file's name exists but has no bytes to read, so this differs from a missing
  // file, which save() may create.
  folder.makeFolder("t.ini");
  IniFile file = IniFile::load(folder / "t.ini");
  EXPECT_EQ(file.readString("S", "k", "d"), "d");
  // The edit is accepted in memory; the refusal comes only with save().
  file.writeString("S", "k", "v");
  try {
    file.save();
    // Reached only when save() returns without throwing; without this line the test would then
    // pass in silence.
    ADD_FAILURE() << "saved over a folder";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), folder / "t.ini" + " に書き込めません");
  }
  // The refused save must leave what stood at the path in place.
  EXPECT_TRUE(folder.exists("t.ini/"));
}

}  // namespace
}  // namespace tavisto
