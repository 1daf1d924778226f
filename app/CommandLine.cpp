/*
 * Turns the program's arguments into one CommandLine value, completes a file name to a full path,
 * and builds the texts for --help and --version. Parsing stops at the first argument that settles
 * the outcome, so the order of the arguments matters. Nothing here prints or exits; the caller
 * acts on the returned action. The version text is looked up key by key, and empty values drop
 * out.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <string_view>

#include "common/about/MRFGUICommonAboutForm.h"
#include "platform/ProcessPaths.h"

namespace {

constexpr unsigned kCompanyNameKey = 1;
constexpr unsigned kFileVersionKey = 3;
constexpr unsigned kLegalCopyrightKey = 5;
constexpr unsigned kProductNameKey = 9;

CommandLine UsageError(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::kUsageError;
  result.error = std::move(error);
  return result;
}

std::string VersionValue(unsigned key) {
  std::string text;
  T_MRFGUICommonAboutForm::GetVersionInfoText(key, text);
  return text;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  bool optionsEnded = false;
  bool haveFile = false;
  // Starts at 1 to skip the program name; with no further argument the result stays kRun with an
  // empty file name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" has size 1 and so counts as a file name, as does whatever follows "--".
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (isOption) {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help") {
        return {CommandLine::Action::kHelp, {}, {}};
      } else if (argument == "--version") {
        return {CommandLine::Action::kVersion, {}, {}};
      } else {
        return UsageError("unknown option '" + std::string(argument) + "'");
      }
      continue;
    }
    // With "a.log b.log --help" the second name ends the parse with an error before --help is
    // reached; with "a.log --help" the help wins.
    if (haveFile) return UsageError("only one file can be given");
    if (argument.empty()) return UsageError("the file name is empty");
    result.fileName = argument;
    haveFile = true;
  }
  return result;
}

std::string FullFileName(const std::string& name) {
  std::filesystem::path path(name);
  // With /home/u as the current directory, "../a.log" becomes /home/u/../a.log and then
  // /home/a.log. Normalising works on the text alone, so the file need not exist.
  if (path.is_relative()) path = std::filesystem::path(platform::CurrentDirectory()) / path;
  std::string full = path.lexically_normal().string();
  // "dir/.." normalises to "dir/"; a file name never ends with the separator.
  if (full.size() > 1 && full.back() == '/') full.pop_back();
  return full;
}

std::string HelpText() {
  return "Usage: vemtra [FILE]\n"
         "Show a growing text log in a window and follow it: the view reloads whenever the\n"
         "file's time stamp moves on. With FILE, open and follow it at start, as if it had\n"
         "been chosen with File, Open.\n"
         "\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "  --         take the next argument as FILE even if it begins with '-'\n"
         "\n"
         "Find in the log with Edit, Find... (Ctrl+F): Enter or F3 finds the next match,\n"
         "Shift+Enter or Shift+F3 the previous one, Escape closes the find bar. Match case,\n"
         "whole words and regular expressions are check boxes of the bar.\n"
         "\n"
         "Preferences: Vemtra.ini in the current working directory. Recent files: the\n"
         "executable's name with .ini, beside it, or under $XDG_STATE_HOME/vemtra\n"
         "(~/.local/state/vemtra) when its folder is not writable. See vemtra(1).\n";
}

std::string VersionText() {
  std::string text;
  const std::string product = VersionValue(kProductNameKey);
  const std::string version = VersionValue(kFileVersionKey);
  std::string firstLine = product;
  // The space goes in only between two present values; if both are missing, the line stays empty
  // and is skipped below.
  if (!product.empty() && !version.empty()) firstLine += ' ';
  firstLine += version;
  for (const std::string& line :
       {firstLine, VersionValue(kCompanyNameKey), VersionValue(kLegalCopyrightKey)}) {
    if (!line.empty()) text += line + '\n';
  }
  return text;
}
