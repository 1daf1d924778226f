#pragma once

#include <string>

class T_Vemtra;

// Opens the file given on the command line once the event loop runs, through the window's
// OpenLogFile like the Open command, so that an error shows in the usual error box. Call after
// the window has been shown (its preferences are read by then). A relative name counts from
// the current directory.
void OpenAtStart(T_Vemtra& window, const std::string& fileName);
