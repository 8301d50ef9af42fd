/*
 * Reads a new password from standard input and checks it before handing it on. ReadNewPassword
 * calls ReadHidden once for a pipe and twice for a terminal, then tests the length. ReadHidden
 * restores the terminal's settings before it returns.
 */
#include "program/terminal_password.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace karvo::service {
namespace {

constexpr size_t kPasswordMin = 6;

// One line of standard input with the terminal's echo off while it is typed.
std::optional<std::string> ReadHidden(const char* prompt) {
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    termios saved{};
    // The call fails when standard input is a pipe or a file, and the echo steps are then skipped.
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's own Enter was not echoed, so the line is ended here.
        std::fprintf(stderr, "\n");
    }
    if (!read) return std::nullopt;
    // A piped line that ends in CR LF keeps its CR after getline, and it would become part of the
    // password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> ReadNewPassword(const std::string& memberName) {
    const std::string prompt = "Password for " + memberName + ": ";
    std::optional<std::string> first = ReadHidden(prompt.c_str());
    if (!first) {
        std::fprintf(stderr, "no password was given\n");
        return std::nullopt;
    }
    if (::isatty(STDIN_FILENO)) {
        std::optional<std::string> second = ReadHidden("The same again: ");
        if (!second || *second != *first) {
            std::fprintf(stderr, "the two passwords differ\n");
            return std::nullopt;
        }
    }
    if (first->size() < kPasswordMin) {
        std::fprintf(stderr, "a password has at least %zu characters\n", kPasswordMin);
        return std::nullopt;
    }
    return first;
}

}  // namespace karvo::service
