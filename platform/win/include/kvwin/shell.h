// Starting things from the desktop: web pages in the member's browser, and programs.
// Nothing goes through a shell: an address or a parameter is one argument of a program
// started directly, so no character in it can start anything else.
#pragma once

#include <string_view>

#include "kvwin/types.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

// ShellExecute results of 32 and below are failures.
inline constexpr INT_PTR SE_ERR_FNF = 2;           // no such program
inline constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;  // an address that is not http or https
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;      // nothing opens it (no opener, a document)

// With the verb "open" (or none): an http or https address goes to the desktop's opener;
// a program file starts with the parameters as its one argument (none when empty), in the
// folder when one is given. Anything else is refused. The show command is not used.
HINSTANCE ShellExecute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                       const wchar_t* folder, int showCommand);

namespace kvwin {

// Opens the address with the desktop's opener (xdg-open); false for anything but a
// well-formed http or https address, or when the opener cannot start.
bool OpenWebAddress(const wchar_t* address);

// Starts the program without waiting for it, in a session of its own, with the
// parameters as its one argument when not empty, in the folder when one is given; false
// when it could not start. The program gets no descriptor of ours but the standard ones.
bool StartProgram(const wchar_t* path, const wchar_t* parameters = nullptr, const wchar_t* folder = nullptr);

// As StartProgram, with the input as the program's whole standard input: it waits in a
// pipe before the program starts, which reads it to its end. For what must not be on a
// command line, which every local user can read. False when the program could not start
// or the input is larger than the biggest pipe the system grants.
bool StartProgramWithInput(const wchar_t* path, const wchar_t* parameters, std::string_view input,
                           const wchar_t* folder = nullptr);

}  // namespace kvwin
