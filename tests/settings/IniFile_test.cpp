/*
 * Checks how TIniFile reads and writes INI files, comparing files byte for byte after each write.
 * The read tests cover name matching, line breaks, the 2047-byte cut, double-byte names and
 * integer texts. The write tests cover which line changes, the mode and links kept, and the errors
 * raised. A failed or refused write must leave the old content whole and no temporary file in the
 * folder. Some tests change process-wide state (code page, umask, file size limit) and must put it
 * back before the next test runs.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::NamesIn;
using testing_support::ReadAll;
using testing_support::ScopedCodePage;
using testing_support::TempDir;

// The message is the path followed by a fixed text converted from UTF-8, so build the expected
// string under the same code page as the write it is compared with.
std::string WriteErrorFor(const std::string& path) {
  return path + platform::Utf8ToAnsi(" に書き込めません");
}

// The mask drops the file type bits and keeps the permission, set-id and sticky bits. If stat
// fails, the test is marked as failed and the result is 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets the umask for one test.
class ScopedUmask {
 public:
  // umask sets the new mask and returns the old one in a single call. The destructor restores it
  // even when an ASSERT leaves the test early.
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// Names match without regard to case, spaces around names and values are dropped, and a line
// splits at its first "=", so "inner=a=b" gives "a=b". Only the first section of a name is
// searched: "late" stands in the second [APP] and gives the default. An empty value is found and
// is not replaced by the default.
TEST(IniFileRead, FindsValuesByTheRulesAndFallsBackToTheDefault) {
  TempDir dir;
  const std::string path = dir.Write("a.ini",
                                     "stray=before any section\r\n"
                                     "; comment=not a key\r\n"
                                     "  [ App ]  \r\n"
                                     "Name = \thello world \t\r\n"
                                     "quoted=\"a b\",\"c d\"\r\n"
                                     "empty=\r\n"
                                     "junk line without equals\r\n"
                                     "dup=first\r\n"
                                     "DUP=second\r\n"
                                     "inner=a=b\r\n"
                                     "[other]\r\n"
                                     "name=other\r\n"
                                     "[APP]\r\n"
                                     "late=from a second section of the same name\r\n");
  const TIniFile ini(path);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"APP", "NAME", "hello world"},
      {"app", "name", "hello world"},
      {"App", "quoted", "\"a b\",\"c d\""},
      {"APP", "empty", ""},
      {"APP", "dup", "first"},
      {"APP", "inner", "a=b"},
      {"OTHER", "Name", "other"},
      {"APP", "late", "(default)"},
      {"APP", "stray", "(default)"},
      {"APP", "; comment", "(default)"},
      {"APP", "junk line without equals", "(default)"},
      {"APP", "missing", "(default)"},
      {"missing", "name", "(default)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)"), c.expected);
  }

  EXPECT_EQ(TIniFile(dir.File("none.ini")).ReadString("APP", "Name", "d"), "d");
  EXPECT_EQ(TIniFile(dir.Path()).ReadString("APP", "Name", "d"), "d");  // a folder
}

TEST(IniFileRead, AcceptsEveryLineEnding) {
  TempDir dir;
  for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(lineBreak));
    const std::string br = lineBreak;
    // The last line has no break at its end, so "z" also checks that an unfinished line is read.
    // The doubled break leaves an empty line between the sections.
    const std::string path =
        dir.Write("e.ini", "[A]" + br + "x=1" + br + br + "[B]" + br + "y=2" + br + "z=3");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "x", "-"), "1");
    EXPECT_EQ(ini.ReadString("B", "y", "-"), "2");
    EXPECT_EQ(ini.ReadString("B", "z", "-"), "3");
    EXPECT_EQ(ini.ReadString("A", "y", "-"), "-");
  }
}

// The limit counts bytes, then backs off to a whole character. For three-byte characters 2047 =
// 682 * 3 + 1, so one byte is dropped and 2046 remain; for double-byte ones 2047 is odd, which
// also gives 2046. Single-byte text keeps all 2047.
TEST(IniFileRead, CutsLongValuesAt2047BytesWithoutSplittingACharacter) {
  TempDir dir;
  const std::string plain(3000, 'v');
  std::string sjis, utf8;
  for (int i = 0; i < 1500; ++i) sjis += "\x82\xa0";  // 3000 bytes of double-byte characters
  for (int i = 0; i < 1000; ++i) utf8 += "あ";
  const std::string path = dir.Write(
      "long.ini", "[S]\nplain=" + plain + "\nsjis=" + sjis + "\nutf8=" + utf8 + "\nafter=ok\n");
  const TIniFile ini(path);

  EXPECT_EQ(ini.ReadString("S", "plain", ""), plain.substr(0, 2047));
  EXPECT_EQ(ini.ReadString("S", "utf8", ""), utf8.substr(0, 2046));
  EXPECT_EQ(ini.ReadString("S", "after", ""), "ok");
  {
    // The same object is used under another code page: character boundaries follow the code page
    // in force at the read, not the one at construction.
    ScopedCodePage shiftJis(platform::kCodePageShiftJis);
    EXPECT_EQ(ini.ReadString("S", "sjis", ""), sjis.substr(0, 2046));
    EXPECT_EQ(ini.ReadString("S", "plain", ""), plain.substr(0, 2047));
  }
}

TEST(IniFileRead, ComparesDoubleByteCharactersAsTheyAre) {
  ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  TempDir dir;
  // 0x83 0x41 and 0x83 0x61 are two different characters whose second bytes look like "A" and
  // "a"; 0x83 0x5D has a second byte that looks like "]".
  const std::string path =
      dir.Write("j.ini", "[\x83\x41]\r\nkey=1\r\n[\x83\x5D]\r\nkey=2\r\n[Ab\x83\x41]\r\nkey=3\r\n");
  const TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("\x83\x41", "KEY", "-"), "1");
  EXPECT_EQ(ini.ReadString("\x83\x61", "KEY", "-"), "-");
  EXPECT_EQ(ini.ReadString("\x83\x5D", "key", "-"), "2");
  // Case is ignored for the ASCII letters "Ab" while the double-byte character behind them must
  // match exactly.
  EXPECT_EQ(ini.ReadString("aB\x83\x41", "key", "-"), "3");

  TIniFile writer(path);
  writer.WriteString("\x83\x5D", "key", "two");
  // Read through the object made before the write, so a reader must not go on answering from
  // content it saw earlier.
  EXPECT_EQ(ini.ReadString("\x83\x5D", "key", "-"), "two");
  EXPECT_EQ(ini.ReadString("\x83\x41", "key", "-"), "1");
}

// The default 99 marks a text that was rejected. One matching pair of quotes is removed, and then
// blanks may lead but not trail: "\" 12\"" is 12 and "\"2 \"" is rejected. Hexadecimal may fill
// all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is one above the largest value and is
// rejected.
TEST(IniFileRead, ReadsIntegersByTheIntegerTextRule) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"7", 7},
      {"  7\t", 7},
      {"0x2", 2},
      {"$2", 2},
      {"X2", 2},
      {"-0x10", -16},
      {"$FFFFFFFF", -1},
      {"\"12\"", 12},
      {"'12'", 12},
      {"\" 12\"", 12},
      {"-2147483648", INT32_MIN},
      {"\"2 \"", 99},
      {"2.0", 99},
      {"word", 99},
      {"", 99},
      {"2147483648", 99},
      {"$100000000", 99},
      {"\"", 99},
      {"\"12'", 99},
      {"\"\"12\"\"", 99},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TIniFile ini(dir.Write("i.ini", std::string("[APP]\r\nN=") + c.text + "\r\n"));
    EXPECT_EQ(ini.ReadInteger("app", "n", 99), c.expected);
  }
  EXPECT_EQ(TIniFile(dir.File("none.ini")).ReadInteger("APP", "N", 5), 5);
}

// A new file gets 0666 less the umask: with 027 that is 0640. The first write creates the file and
// its section, the second adds to that section.
TEST(IniFileWrite, CreatesANewFileWithCrLfLinesAndTheUsualMode) {
  ScopedUmask mask(027);
  TempDir dir;
  const std::string path = dir.File("Vemtra.ini");
  TIniFile ini(path);
  EXPECT_FALSE(std::filesystem::exists(path));  // creating the object touched nothing
  ini.WriteInteger("APP", "CURSORPOS", 1);
  ini.WriteInteger("APP", "REFRESH", -5);
  EXPECT_EQ(ReadAll(path), "[APP]\r\nCURSORPOS=1\r\nREFRESH=-5\r\n");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"Vemtra.ini"});
}

// New lines take the file's own kind of line break. A key added behind an unfinished last line
// leaves the file unfinished again ("x=1" becomes "x=1\nk=v"), but an appended section ends with a
// break. A key goes to the first section of its name even if a later duplicate already has it,
// since reads look only there.
TEST(IniFileWrite, ChangesOnlyTheOneLineItMust) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  const Case cases[] = {
      {"replaces a value in place, keeping the key's spelling and spacing",
       "; head\n[app]\nCursorPos = 7 \t\nREFRESH=5\n[HISTORY]\nLIST=a,b\n", "APP", "CURSORPOS", "2",
       "; head\n[app]\nCursorPos = 2 \t\nREFRESH=5\n[HISTORY]\nLIST=a,b\n"},
      {"fills an empty value", "[A]\r\nk=\r\n", "A", "k", "v", "[A]\r\nk=v\r\n"},
      {"adds a key after the section's last key, before blank lines and comments",
       "[A]\r\nx=1\r\njunk\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3\r\n", "a", "new", "4",
       "[A]\r\nx=1\r\njunk\r\ny=2\r\nnew=4\r\n\r\n; about B\r\n[B]\r\nz=3\r\n"},
      {"adds a key right after a header of a section without keys", "[A]\n\n[B]\nz=3\n", "A", "k",
       "v", "[A]\nk=v\n\n[B]\nz=3\n"},
      {"adds a key to a last line without a line break", "[A]\nx=1", "A", "k", "v",
       "[A]\nx=1\nk=v"},
      {"appends a section behind an empty line", "[A]\nx=1\n", "B", "k", "v",
       "[A]\nx=1\n\n[B]\nk=v\n"},
      {"does not double an empty line at the end", "[A]\r\nx=1\r\n\r\n", "B", "k", "v",
       "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
      {"ends an unfinished last line first", "[A]\rx=1", "B", "k", "v", "[A]\rx=1\r\r[B]\rk=v\r"},
      {"writes into the first of duplicate sections and keys", "[A]\nk=1\nk=2\n[A]\nm=3\n", "A",
       "k", "9", "[A]\nk=9\nk=2\n[A]\nm=3\n"},
      {"adds a key missing from the first duplicate section to it", "[A]\nk=1\n[A]\nm=3\n", "A",
       "m", "9", "[A]\nk=1\nm=9\n[A]\nm=3\n"},
      {"keeps text before the first section", "x=0\n", "A", "x", "1", "x=0\n\n[A]\nx=1\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("w.ini", c.before);
    TIniFile ini(path);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadAll(path), c.after);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.value);
  }
}

TEST(IniFileWrite, KeepsTheModeAndWritesThroughASymbolicLink) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  const std::string target = dir.Write("real/target.ini", "[A]\nx=1\n");
  // 0604 is a mode that common umasks do not produce, so finding it afterwards shows that it was
  // carried over from the old file.
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  const std::string link = dir.File("link.ini");
  // A relative link target counts from the link's folder, not from the working directory, and the
  // write has to resolve it the same way.
  ASSERT_EQ(::symlink("real/target.ini", link.c_str()), 0);

  TIniFile ini(link);
  ini.WriteInteger("A", "x", 2);

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(target), "[A]\nx=2\n");
  EXPECT_EQ(ModeOf(target), 0604u);
  // No temporary file may stay in the target's folder either.
  EXPECT_EQ(NamesIn(dir.File("real")), std::vector<std::string>{"target.ini"});

  // A dangling link creates its target.
  const std::string dangling = dir.File("dangling.ini");
  ASSERT_EQ(::symlink("real/new.ini", dangling.c_str()), 0);
  TIniFile(dangling).WriteString("A", "k", "v");
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_EQ(ReadAll(dir.File("real/new.ini")), "[A]\r\nk=v\r\n");
}

// The error message of a write, or "no error".
std::string WriteOutcome(const std::string& path) {
  try {
    TIniFile(path).WriteString("A", "x", "2");
  } catch (const EIniFileException& error) {
    return error.Message();
  }
  return "no error";
}

// The three paths fail for different reasons: the parent folder is missing, a folder stands under
// the file's name, and /proc lets no file be created. All must raise the same message, with the
// path as it was given.
TEST(IniFileWrite, ReportsAPathThatCannotBeWritten) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder.ini"));
  dir.Write("folder.ini/inside", "x");
  for (const std::string& path : {dir.File("no such folder/Vemtra.ini"), dir.File("folder.ini"),
                                  std::string("/proc/self/Vemtra.ini")}) {
    EXPECT_EQ(WriteOutcome(path), WriteErrorFor(path));
  }
  EXPECT_EQ(ReadAll(dir.File("folder.ini/inside")), "x");
}

// Modes that keep an ordinary user from writing (root writes regardless of them), tried as one.
// The same user writes a writable file beside the first and one in a writable folder, so the
// errors come from the modes under test and not from the way there.
TEST(IniFileWrite, ReportsAFileOrFolderTheUserMayNotWrite) {
  TempDir dir;
  // The folder is open to everyone, so its mode would let the user put a new file in place of
  // readonly.ini. The refusal must therefore follow from that file's own mode.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string readOnlyFile = dir.Write("readonly.ini", "[A]\nx=1\n");
  ASSERT_EQ(::chmod(readOnlyFile.c_str(), 0444), 0);
  const std::string writableFile = dir.Write("writable.ini", "[A]\nx=1\n");
  ASSERT_EQ(::chmod(writableFile.c_str(), 0666), 0);
  std::filesystem::create_directory(dir.File("locked"));
  const std::string readOnlyFolder = dir.Write("locked/Vemtra.ini", "[A]\nx=1\n");
  // The file itself is writable here; only its folder is not. The write still has to fail, because
  // the new content is first written to a temporary file beside the old one.
  ASSERT_EQ(::chmod(readOnlyFolder.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.File("locked").c_str(), 0555), 0);
  std::filesystem::create_directory(dir.File("open"));
  const std::string inOpenFolder = dir.Write("open/Vemtra.ini", "[A]\nx=1\n");
  ASSERT_EQ(::chmod(inOpenFolder.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);
  const struct {
    std::string path;
    bool writable;
  } cases[] = {
      {readOnlyFile, false}, {writableFile, true}, {readOnlyFolder, false}, {inOpenFolder, true}};
  for (const auto& c : cases) {
    const std::string outcome =
        testing_support::InOrdinaryUserChild([&] { return WriteOutcome(c.path); });
    EXPECT_EQ(outcome, c.writable ? "no error" : WriteErrorFor(c.path));
    EXPECT_EQ(ReadAll(c.path), c.writable ? "[A]\nx=2\n" : "[A]\nx=1\n") << c.path;
  }
  // A refused write leaves nothing behind in the locked folder.
  EXPECT_EQ(NamesIn(dir.File("locked")), std::vector<std::string>{"Vemtra.ini"});
}

TEST(IniFileWrite, ShiftJisMessageCarriesThePath) {
  ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  TempDir dir;
  // The folder with this double-byte name was not created, so the write fails and the name appears
  // in the message.
  const std::string path = dir.File("\x83\x41/Vemtra.ini");
  try {
    TIniFile(path).WriteInteger("APP", "REFRESH", 5);
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& error) {
    // Spelled out as Shift-JIS bytes instead of calling WriteErrorFor, so the conversion of the
    // text is checked too.
    EXPECT_EQ(error.Message(),
              path + "\x20\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1");
  }
}

TEST(IniFileWrite, AFailureHalfwayLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  const std::string original = "[A]\nx=1\n";
  const std::string path = dir.Write("big.ini", original);
  // 64 KiB against a limit of 4096 bytes: the write starts and then fails partway.
  const std::string huge(64 * 1024, 'h');

  // The file size limit makes the write itself fail, even for the superuser.
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit limited = previous;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without privileges.
  limited.rlim_cur = 4096;
  // Going over the limit sends SIGXFSZ, which would end the test program. Ignored, it turns into
  // an ordinary write error (EFBIG).
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The outcome is only noted here and checked after the limit is restored, as the limit holds for
  // every file this process writes.
  bool thrown = false;
  try {
    TIniFile(path).WriteString("A", "x", huge);
  } catch (const EIniFileException&) {
    thrown = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(thrown);
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"big.ini"});
}

// Each text would be read back as something else: a line break starts a new line, "=" ends the key
// early, "]" ends the section name, and a key that begins with "[" or ";" turns its line into a
// header or a comment. " ;x" is refused too, because the leading blank does not count.
TEST(IniFileWrite, RefusesNamesAndValuesThatWouldBreakTheFile) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"A", "x", "1\r\n[B]\r\ny=2"},
      {"A", "x", "1\r2"},
      {"A", "x", "1\n"},
      {"A", "x=y", "1"},
      {"A", "[B]", "1"},
      {"A", " ;x", "1"},
      {"A", "x\ny", "1"},
      {"A]\r\n[B", "x", "1"},
      {"A]", "x", "1"},
      {"A\r", "x", "1"},
  };
  TempDir dir;
  const std::string original = "[A]\nx=0\n";
  const std::string path = dir.Write("r.ini", original);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.section) + "|" + c.key + "|" + c.value));
    TIniFile ini(path);
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException);
    EXPECT_EQ(ReadAll(path), original);
  }
  // The refusal comes before anything is created: the folder still holds only r.ini.
  EXPECT_THROW(TIniFile(dir.File("new.ini")).WriteString("A", "x=", "1"), EIniFileException);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"r.ini"});
}

}  // namespace
