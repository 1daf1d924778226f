#pragma once

#include <string>

// What the program was asked to do by its arguments: vemtra [--help | --version | [--] FILE].
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  // kRun: the file to open and follow at start, as given; empty for none.
  std::string fileName;
  // kUsageError: what is wrong, one line without the program name.
  std::string error;
};

// Reads the arguments after the program name. "--help" and "--version" answer at once when
// they are reached; "--" ends the options, so a file whose name begins with "-" can be given.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The name as a full path from the current directory, "." and ".." steps resolved by name, as
// the open dialog hands its choice over.
std::string FullFileName(const std::string& name);

// The text of --help.
std::string HelpText();

// The text of --version: product name and file version, company and rights notice from the
// executable's own version information, the texts the about box shows; a missing one leaves
// its line out. Throws the lookup's Exception when the version information has no
// translation table.
std::string VersionText();
