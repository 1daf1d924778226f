/*
 * Tests the version block functions on three levels: lookups in the blocks of built programs,
 * queries on blocks with damaged lengths or keys, and the search for the section in ELF images put
 * together by hand. ReadBlock asks for the size, allocates that much and fills it; QueryString and
 * QueryBinary then look up a path and give an empty optional when it is not found. BytesOf and
 * BufferOf turn a block into a string and back, so that a test can alter single bytes. MakeElf
 * builds a whole file whose header fields can be overwritten in the same way.
 */
#include "platform/VersionInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"

namespace {

using platform::GetFileVersionInfoA;
using platform::GetFileVersionInfoSizeA;
using platform::VerQueryValueA;
using platform::VersionInfoBuffer;

// The whole block of a file, read the way the about box reads it.
std::optional<VersionInfoBuffer> ReadBlock(const std::string& path) {
  // Size zero means that there is no block to read, so a buffer is only allocated for a real size.
  const std::uint32_t size = GetFileVersionInfoSizeA(path);
  if (size == 0) return std::nullopt;
  VersionInfoBuffer buffer(size);
  if (!GetFileVersionInfoA(path, 0, buffer)) return std::nullopt;
  return buffer;
}

// Makes the buffer exactly as long as the string, so a shortened string gives a block that really
// ends early.
VersionInfoBuffer BufferOf(const std::string& bytes) {
  VersionInfoBuffer buffer(static_cast<std::uint32_t>(bytes.size()));
  std::memcpy(buffer.Data(), bytes.data(), bytes.size());
  return buffer;
}

std::string BytesOf(const VersionInfoBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// A string value as the query gives it: the bytes before its NUL.
std::optional<std::string> QueryString(VersionInfoBuffer& block, std::string_view subBlock) {
  const void* value = nullptr;
  std::uint32_t length = 0;
  if (!VerQueryValueA(block, subBlock, &value, &length)) return std::nullopt;
  // Has to come before the NUL check: length is unsigned, so length - 1 would wrap to 4294967295
  // and index far outside the value.
  if (length == 0) return std::string();
  const auto* chars = static_cast<const char*>(value);
  EXPECT_EQ(chars[length - 1], '\0') << subBlock;
  return std::string(chars, length - 1);
}

// A binary value, checked to lie inside the block.
std::optional<std::string> QueryBinary(VersionInfoBuffer& block, std::string_view subBlock) {
  const void* value = nullptr;
  std::uint32_t length = 0;
  if (!VerQueryValueA(block, subBlock, &value, &length)) return std::nullopt;
  const auto* begin = static_cast<const std::byte*>(value);
  EXPECT_GE(begin, block.Data());
  // Equality is allowed, because a value may end exactly where the block ends.
  EXPECT_LE(begin + length, block.Data() + block.Size());
  return std::string(reinterpret_cast<const char*>(value), length);
}

// Reads four bytes in the host's byte order. Copying them avoids a misaligned access, as the
// position in the string can be any offset; at + 4 must not exceed the size.
std::uint32_t Dword(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

TEST(VersionInfoLookup, ReadsTheProgramsOwnBlock) {
  auto block = ReadBlock(VEMTRA_EXECUTABLE);
  ASSERT_TRUE(block);

  const auto fixed = QueryBinary(*block, "\\");
  ASSERT_TRUE(fixed);
  // Settles the size before the reads below, the last of which takes bytes 20 to 23.
  ASSERT_EQ(fixed->size(), 52u);
  EXPECT_EQ(Dword(*fixed, 0), 0xFEEF04BDu);
  // A version is two 32-bit values, each holding two 16-bit numbers with the more significant one
  // in the high half: 0x00010000 is 1 and 0, and the next value adds .0.0.
  EXPECT_EQ(Dword(*fixed, 8), 0x00010000u);   // file version 1.0
  EXPECT_EQ(Dword(*fixed, 12), 0x00000000u);  // .0.0
  EXPECT_EQ(Dword(*fixed, 16), 0x00010000u);  // product version 1.0
  EXPECT_EQ(Dword(*fixed, 20), 0x00000000u);

  const auto translation = QueryBinary(*block, "\\VarFileInfo\\Translation");
  ASSERT_TRUE(translation);
  ASSERT_EQ(translation->size(), 4u);
  // The low half is the language 0x0411 and the high half the code page 0x03A4, which is 932.
  // Written in hexadecimal in that order they give 041103A4, the name of the string table used
  // below.
  EXPECT_EQ(Dword(*translation, 0), 0x03A40411u);

  const std::string table = "\\StringFileInfo\\041103A4\\";
  const std::pair<const char*, const char*> expected[] = {
      {"ProductName", "MIRO FEN Vemtra"},
      {"FileDescription", "MIRO FEN Vemtra"},
      {"LegalTrademarks", "MIRO FEN Vemtra"},
      {"FileVersion", "1.0.0.0"},
      {"ProductVersion", "1.0.0.0"},
      {"CompanyName", "ミロフェン株式会社"},
      {"LegalCopyright", "Copyright (C) 2026 ミロフェン株式会社"},
      {"OriginalFilename", "vemtra"},
      {"InternalName", ""},
      {"Comments", ""}};
  // Comparing optionals keeps empty and missing apart: InternalName and Comments have to be found
  // with an empty text, which an empty optional would not satisfy.
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(QueryString(*block, table + key), std::optional<std::string>(value)) << key;
  }
}

TEST(VersionInfoLookup, GivesStringsInTheActiveCodePage) {
  // Set before the block is read and kept through the query, so the result does not depend on
  // which of the two steps converts the text.
  const testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  auto block = ReadBlock(VEMTRA_EXECUTABLE);
  ASSERT_TRUE(block);
  const auto company = QueryString(*block, "\\StringFileInfo\\041103A4\\CompanyName");
  ASSERT_TRUE(company);
  // "ミロ" in Shift-JIS.
  EXPECT_EQ(company->substr(0, 4), "\x83\x7E\x83\x8D");
  EXPECT_EQ(*company, platform::Utf8ToAnsi("ミロフェン株式会社"));
}

TEST(VersionInfoLookup, MatchesNamesWithoutRegardToCase) {
  auto block = ReadBlock(VEMTRA_EXECUTABLE);
  ASSERT_TRUE(block);
  // The hexadecimal table name is covered too: 041103a4 has to find 041103A4.
  EXPECT_EQ(QueryString(*block, "\\stringfileinfo\\041103a4\\PRODUCTNAME"),
            std::optional<std::string>("MIRO FEN Vemtra"));
  EXPECT_TRUE(QueryBinary(*block, "\\varfileinfo\\translation"));
}

TEST(VersionInfoLookup, FindsNothingWhereTheBlockHasNothing) {
  auto odd = ReadBlock(ABOUT_FIXTURE_OddValues);
  ASSERT_TRUE(odd);
  // The paths fail at different depths: an absent key, an absent table, a step below a string, an
  // unknown top node, and ProductNam, which shows that the beginning of a key is no match.
  for (const char* subBlock :
       {"\\StringFileInfo\\041103A4\\ProductVersion", "\\StringFileInfo\\040904B0\\ProductName",
        "\\StringFileInfo\\041103A4\\ProductName\\More", "\\NoSuchNode",
        "\\StringFileInfo\\041103A4\\ProductNam"}) {
    EXPECT_FALSE(QueryString(*odd, subBlock)) << subBlock;
  }
  auto noTable = ReadBlock(ABOUT_FIXTURE_NoTranslation);
  ASSERT_TRUE(noTable);
  EXPECT_FALSE(QueryBinary(*noTable, "\\VarFileInfo\\Translation"));
  // The missing translation does not hide the strings; a caller that names the table itself still
  // reaches them.
  EXPECT_EQ(QueryString(*noTable, "\\StringFileInfo\\041103A4\\ProductName"),
            std::optional<std::string>("No Table"));
}

TEST(VersionInfoLookup, FilesWithoutABlockHaveSizeZero) {
  const testing_support::TempDir dir;
  const std::string program = testing_support::ReadAll(ABOUT_FIXTURE_OddValues);
  // Guards the cuts below: with a program shorter than 200 bytes, size() - 200 would wrap around
  // and substr would keep the whole file.
  ASSERT_GT(program.size(), 4096u);
  ::mkdir(dir.File("folder").c_str(), 0700);
  const std::pair<const char*, std::string> cases[] = {
      {"no such file", dir.File("missing")},
      {"a folder", dir.File("folder")},
      {"an empty file", dir.Write("empty", "")},
      {"a text file", dir.Write("text.txt",
                                "\x7F"
                                "ELF is what this is not\n")},
      {"an ELF file without the section", ABOUT_FIXTURE_NoBlock},
      {"the ELF header alone", dir.Write("header", program.substr(0, 64))},
      // The section headers sit at the end of the file.
      {"a truncated ELF file", dir.Write("truncated", program.substr(0, program.size() - 200))},
  };
  for (const auto& [what, path] : cases) {
    EXPECT_EQ(GetFileVersionInfoSizeA(path), 0u) << what;
    // The buffer has room although the size is zero, so a refusal cannot be put down to an empty
    // buffer.
    VersionInfoBuffer buffer(16);
    EXPECT_FALSE(GetFileVersionInfoA(path, 0, buffer)) << what;
  }
}

TEST(VersionInfoLookup, ReadsTheFileAnewAtEveryCall) {
  const testing_support::TempDir dir;
  const std::string path =
      dir.Write("program", testing_support::ReadAll(ABOUT_FIXTURE_OtherVersions));
  auto first = ReadBlock(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(QueryString(*first, "\\StringFileInfo\\040904B0\\ProductName"),
            std::optional<std::string>("Other Product"));

  // Puts other contents under the same path. A result remembered by path would give the first
  // block again, and the size comparison below would fail.
  dir.Write("program", testing_support::ReadAll(ABOUT_FIXTURE_OddValues));
  auto second = ReadBlock(path);
  ASSERT_TRUE(second);
  EXPECT_NE(first->Size(), second->Size());
  EXPECT_EQ(QueryString(*second, "\\StringFileInfo\\041103A4\\InternalName"),
            std::optional<std::string>(""));
}

TEST(VersionInfoLookup, ReadsNoMoreThanTheBufferHolds) {
  const std::uint32_t size = GetFileVersionInfoSizeA(VEMTRA_EXECUTABLE);
  ASSERT_GT(size, 100u);
  // The read succeeds although the block is longer than the buffer. It is left to the queries to
  // notice that the root's length does not fit.
  VersionInfoBuffer small(100);
  ASSERT_TRUE(GetFileVersionInfoA(VEMTRA_EXECUTABLE, 0, small));
  // The root node claims more than the buffer holds, so nothing in it is trusted.
  EXPECT_FALSE(QueryBinary(small, "\\"));
  EXPECT_FALSE(QueryString(small, "\\StringFileInfo\\041103A4\\ProductName"));
}

// --- Corrupt blocks -------------------------------------------------------------------------

// Where a node with the given key starts in a block.
std::size_t NodeOffset(const std::string& block, std::u16string_view key) {
  // Spells the key in UTF-16 with the low byte first and adds its two-byte NUL, so that a longer
  // key with the same beginning does not match. The first match in the block counts.
  std::string pattern;
  for (char16_t unit : key) {
    pattern += static_cast<char>(unit & 0xFF);
    pattern += static_cast<char>(unit >> 8);
  }
  pattern += std::string(2, '\0');
  const std::size_t at = block.find(pattern);
  EXPECT_NE(at, std::string::npos);
  // Three 16-bit fields come before the key, so the node starts 6 bytes earlier. The root shows
  // it: its key begins at offset 6 and its node at 0.
  return at - 6;
}

// Stores the low byte first, as the node headers have it: 0xFFF0 becomes F0 FF. It overwrites two
// existing bytes, so at + 1 has to lie inside the string.
void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

TEST(VersionBlockQuery, NeverReadsOutsideACorruptBlock) {
  auto good = ReadBlock(VEMTRA_EXECUTABLE);
  ASSERT_TRUE(good);
  const std::string original = BytesOf(*good);
  // The offsets are taken once from the sound bytes. They hold for each case because the damage is
  // done to a fresh copy.
  const std::size_t table = NodeOffset(original, u"041103A4");
  const std::size_t name = NodeOffset(original, u"ProductName");
  const std::size_t var = NodeOffset(original, u"Translation");

  struct Case {
    const char* what;
    std::function<void(std::string&)> corrupt;
    // Whether ProductName must still be found, with its full text, after the damage.
    bool nameFound;
  };
  // In a node, offset 0 holds its length, offset 2 the length of its value and offset 6 its key.
  // Damage to a node's length or key on the way to ProductName makes the lookup fail. A value
  // length that is too large still gives the text, and a damaged Translation node does not lie on
  // that path at all.
  const Case cases[] = {
      {"root longer than the block",
       [](std::string& b) { Put16(b, 0, static_cast<std::uint16_t>(b.size() + 4)); }, false},
      {"root shorter than its header", [](std::string& b) { Put16(b, 0, 4); }, false},
      {"root key not VS_VERSION_INFO", [](std::string& b) { b[6] = 'X'; }, false},
      {"string table longer than its parent", [&](std::string& b) { Put16(b, table, 0xFFF0); },
       false},
      {"string length zero", [&](std::string& b) { Put16(b, name, 0); }, false},
      {"key without its NUL inside the node",
       [&](std::string& b) {
         // Joins the two length bytes, low one first. The casts to unsigned char keep a byte of
         // 0x80 or more from being extended with its sign and spoiling the high half.
         const auto length =
             static_cast<unsigned char>(b[name]) | static_cast<unsigned char>(b[name + 1]) << 8;
         // Overwrites all that follows the 6 header bytes, the value included, so that no NUL is
         // left for a search to stop at before the node ends.
         for (std::size_t i = name + 6; i < name + length; ++i) b[i] = 'A';
       },
       false},
      {"value length past the node", [&](std::string& b) { Put16(b, name + 2, 0xFFFF); }, true},
      {"translation value length past the node", [&](std::string& b) { Put16(b, var + 2, 0xFFFF); },
       true},
      {"block cut short", [](std::string& b) { b.resize(b.size() - 10); }, false},
  };
  for (const Case& c : cases) {
    std::string bytes = original;
    c.corrupt(bytes);
    VersionInfoBuffer block = BufferOf(bytes);
    const auto productName = QueryString(block, "\\StringFileInfo\\041103A4\\ProductName");
    if (c.nameFound) {
      EXPECT_EQ(productName, std::optional<std::string>("MIRO FEN Vemtra")) << c.what;
    } else {
      EXPECT_FALSE(productName) << c.what;
    }
    // Whatever the rest gives, it lies inside the block (QueryBinary checks).
    QueryBinary(block, "\\VarFileInfo\\Translation");
    QueryBinary(block, "\\");
    QueryString(block, "\\StringFileInfo\\041103A4\\LegalCopyright");
  }
}

// --- ELF files of every class and byte order --------------------------------------------------

// A small ELF file: header, the section's bytes, the name table, and the section headers
// [0] null, [1] the section, [2] the name table.
struct ElfImage {
  std::string bytes;
  bool is64;
  bool bigEndian;
  // Start of the section headers in bytes; zero until MakeElf has placed what comes before them.
  // The field offsets below are right only after that.
  std::size_t tableOffset;
  std::size_t entrySize;

  // Writes the value in the byte order of the image: 3 with width 2 becomes 03 00 in little-endian
  // and 00 03 in big-endian. Bytes of the value beyond the width are dropped, and the place must
  // already exist.
  void Put(std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
      bytes[at + i] = static_cast<char>((value >> shift) & 0xFF);
    }
  }
  // Offsets and sizes are the fields whose width depends on the ELF class; names, types and counts
  // have the same width in both.
  std::size_t Word() const { return is64 ? 8 : 4; }
  // Fields of the ELF header.
  std::size_t ShOff() const { return is64 ? 40 : 32; }
  std::size_t ShEntSize() const { return is64 ? 58 : 46; }
  std::size_t ShNum() const { return is64 ? 60 : 48; }
  std::size_t ShStrNdx() const { return is64 ? 62 : 50; }
  // Fields of section header `index`.
  std::size_t Entry(std::size_t index) const { return tableOffset + index * entrySize; }
  std::size_t Name(std::size_t index) const { return Entry(index); }
  std::size_t Type(std::size_t index) const { return Entry(index) + 4; }
  // The flags and the address before this field grow with the class: 4 + 4 + 8 + 8 gives 24 in
  // ELF64, 4 + 4 + 4 + 4 gives 16 in ELF32.
  std::size_t Offset(std::size_t index) const { return Entry(index) + (is64 ? 24 : 16); }
  std::size_t Size(std::size_t index) const { return Entry(index) + (is64 ? 32 : 20); }
};

// Appends the parts one after another and notes each offset as the string grows; the fields are
// written last, when the places they point to are known. Fields that are not set stay zero, which
// is enough for finding a section.
ElfImage MakeElf(bool is64, bool bigEndian, std::string_view name, std::string_view contents) {
  ElfImage elf{std::string(is64 ? 64 : 52, '\0'), is64, bigEndian, 0, is64 ? 64u : 40u};
  elf.bytes.replace(0, 4,
                    "\x7F"
                    "ELF");
  elf.bytes[4] = static_cast<char>(is64 ? 2 : 1);
  elf.bytes[5] = static_cast<char>(bigEndian ? 2 : 1);
  elf.bytes[6] = 1;
  const std::size_t dataOffset = elf.bytes.size();
  elf.bytes += contents;
  const std::size_t namesOffset = elf.bytes.size();
  // The explicit length 11 keeps the NULs inside the literal: one at offset 0 for the null
  // section, .shstrtab at 1 to 9 and its NUL at 10. The name of the section under test therefore
  // begins at 11, the value put into its header below.
  const std::string names = std::string("\0.shstrtab\0", 11) + std::string(name) + '\0';
  elf.bytes += names;
  while (elf.bytes.size() % 8 != 0) elf.bytes += '\0';
  // The padding has brought this offset to a multiple of 8. Three zeroed entries follow, and entry
  // 0 stays that way as the null section.
  elf.tableOffset = elf.bytes.size();
  elf.bytes += std::string(3 * elf.entrySize, '\0');

  elf.Put(elf.ShOff(), elf.Word(), elf.tableOffset);
  elf.Put(elf.ShEntSize(), 2, elf.entrySize);
  elf.Put(elf.ShNum(), 2, 3);
  elf.Put(elf.ShStrNdx(), 2, 2);
  elf.Put(elf.Name(1), 4, 11);
  elf.Put(elf.Type(1), 4, 1);  // PROGBITS
  elf.Put(elf.Offset(1), elf.Word(), dataOffset);
  elf.Put(elf.Size(1), elf.Word(), contents.size());
  elf.Put(elf.Name(2), 4, 1);
  elf.Put(elf.Type(2), 4, 3);  // STRTAB
  elf.Put(elf.Offset(2), elf.Word(), namesOffset);
  elf.Put(elf.Size(2), elf.Word(), names.size());
  return elf;
}

TEST(ElfVersionSection, IsFoundInEveryClassAndByteOrder) {
  const testing_support::TempDir dir;
  auto program = ReadBlock(VEMTRA_EXECUTABLE);
  ASSERT_TRUE(program);
  const std::string block = BytesOf(*program);
  for (const bool is64 : {false, true}) {
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(std::string(is64 ? "ELF64" : "ELF32") + (bigEndian ? " MSB" : " LSB"));
      const std::string path = dir.Write(
          "program", MakeElf(is64, bigEndian, platform::kVersionInfoSection, block).bytes);
      auto read = ReadBlock(path);
      ASSERT_TRUE(read);
      // The block has to come back byte for byte in every variant: the byte order chosen here
      // applies to the ELF fields, not to the contents of the section.
      EXPECT_EQ(BytesOf(*read), block);
      EXPECT_EQ(QueryString(*read, "\\StringFileInfo\\041103A4\\ProductName"),
                std::optional<std::string>("MIRO FEN Vemtra"));
    }
  }
}

TEST(ElfVersionSection, CorruptHeadersGiveSizeZero) {
  const testing_support::TempDir dir;
  // Not a version block at all, which is enough here: the size is that of the section, whatever
  // its bytes are.
  const std::string block(64, 'B');
  struct Case {
    const char* what;
    std::function<void(ElfImage&)> corrupt;
  };
  // The damage is applied to a sound image, so the remaining fields still fit. In the wrap-around
  // case for ELF64, offset 64 plus size 2^64 - 1 comes to 63 in 64-bit arithmetic, which a plain
  // comparison of the end with the file size would let through.
  const Case cases[] = {
      {"another section name",
       [](ElfImage& e) {
         e = MakeElf(e.is64, e.bigEndian, ".vemtra_versio", std::string(64, 'B'));
       }},
      {"section past the end of the file",
       [](ElfImage& e) { e.Put(e.Offset(1), e.Word(), e.bytes.size() - 10); }},
      {"section size past the end of the file",
       [](ElfImage& e) { e.Put(e.Size(1), e.Word(), e.bytes.size()); }},
      {"section size wrapping around",
       [](ElfImage& e) { e.Put(e.Size(1), e.Word(), e.is64 ? ~0ull : 0xFFFFFFFFull); }},
      {"section without bytes in the file", [](ElfImage& e) { e.Put(e.Type(1), 4, 8); }},
      {"section larger than any version block",
       [](ElfImage& e) {
         // Lengthens the file first, so that the section does lie inside it and only the size
         // limit, passed by one byte, can turn it down.
         e.bytes += std::string(platform::kMaxVersionInfoSize + 1, 'C');
         e.Put(e.Size(1), e.Word(), platform::kMaxVersionInfoSize + 1);
       }},
      {"name offset past the name table", [](ElfImage& e) { e.Put(e.Name(1), 4, 5000); }},
      {"name table cut before the name's NUL",
       [](ElfImage& e) { e.Put(e.Size(2), e.Word(), 11 + 10); }},
      {"name table index out of range", [](ElfImage& e) { e.Put(e.ShStrNdx(), 2, 7); }},
      {"name table past the end of the file",
       [](ElfImage& e) { e.Put(e.Offset(2), e.Word(), e.bytes.size()); }},
      {"section headers past the end of the file",
       [](ElfImage& e) { e.Put(e.ShOff(), e.Word(), e.bytes.size() - e.entrySize); }},
      {"more section headers than the file holds",
       [](ElfImage& e) { e.Put(e.ShNum(), 2, 0xFF00); }},
      {"section header entries too small", [](ElfImage& e) { e.Put(e.ShEntSize(), 2, 8); }},
      {"no section header table", [](ElfImage& e) { e.Put(e.ShOff(), e.Word(), 0); }},
      {"unknown ELF class", [](ElfImage& e) { e.bytes[4] = 3; }},
      {"unknown byte order", [](ElfImage& e) { e.bytes[5] = 0; }},
  };
  for (const bool is64 : {false, true}) {
    ElfImage sound = MakeElf(is64, false, platform::kVersionInfoSection, block);
    // Shows that the undamaged image is found, so that a zero in the loop below comes from the
    // damage.
    ASSERT_EQ(GetFileVersionInfoSizeA(dir.Write("sound", sound.bytes)), block.size());
    for (const Case& c : cases) {
      ElfImage elf = sound;
      c.corrupt(elf);
      const std::string path = dir.Write("corrupt", elf.bytes);
      EXPECT_EQ(GetFileVersionInfoSizeA(path), 0u) << c.what << (is64 ? " (ELF64)" : " (ELF32)");
    }
  }
}

}  // namespace
