/*
 * Every read loads the whole file and picks one value out of its text; every write loads it,
 * changes one entry and replaces the file with the result. The integer calls go through the string
 * calls and so share their lookup, length limit and error handling. A read that finds nothing
 * falls back to the default, while a write that cannot be done throws.
 */
#include "settings/IniFile.h"

#include <optional>

#include "platform/CodePage.h"
#include "platform/FileReplacement.h"
#include "platform/RegularFile.h"
#include "settings/IniText.h"
#include "toolkit/core/IntegerText.h"

namespace {

constexpr std::size_t kMaxValueLength = 2047;

// At most 2047 bytes, without cutting a character in half.
std::string_view LimitValue(std::string_view value) {
  return value.substr(0, platform::CharacterCut(value, kMaxValueLength));
}

std::string_view DropQuotes(std::string_view text) noexcept {
  // A lone quotation mark is both front and back of its text, so without the size test it would
  // pass for a pair and be dropped.
  if (text.size() > 1 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  const platform::RegularFileContent file = platform::ReadRegularFile(fileName_);
  if (file.status != platform::RegularFileContent::Status::kRead) return std::string(defaultValue);
  const std::optional<std::string_view> value = settings::FindIniValue(file.bytes, section, key);
  if (!value) return std::string(defaultValue);
  return std::string(LimitValue(*value));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const {
  const std::string text = ReadString(section, key, "");
  return toolkit::ParseIntegerText(DropQuotes(text)).value_or(defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const auto fail = [this] {
    std::string message = platform::Utf8ToAnsi("%s に書き込めません");
    // The file name goes in after the conversion, so its bytes reach the message exactly as they
    // were given.
    message.replace(message.find("%s"), 2, fileName_);
    return EIniFileException(std::move(message));
  };
  if (!settings::IsWritableIniEntry(section, key, value)) throw fail();

  // A file that cannot be read is not replaced: its other lines would be lost.
  const platform::RegularFileContent file = platform::ReadRegularFile(fileName_);
  if (file.status == platform::RegularFileContent::Status::kUnreadable) throw fail();
  // A missing file gets this far with empty bytes, so the new text holds just this entry. A folder
  // or pipe also counts as missing when read, but the replacement refuses it and the write throws.
  if (!platform::ReplaceFileAtomically(fileName_,
                                       settings::SetIniValue(file.bytes, section, key, value)))
    throw fail();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}
