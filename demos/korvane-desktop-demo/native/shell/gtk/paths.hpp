#pragma once

#include <string>

namespace korvane::shell {

// The user's Documents folder; the home folder when none is configured.
std::string document_dir();

// The directory part of `path`, with the native separator.
std::string dirname(const std::string& path);

}  // namespace korvane::shell
