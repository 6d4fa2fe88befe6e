#include "shell/core/app_context.hpp"

#include <charconv>

namespace korvane {
namespace {

// Rejects empty text and leading zeros ("0" alone passes, "01" fails). from_chars must consume
// every character, and it reports out_of_range past the uint64 maximum, so "3a" and twenty-digit
// overflows fail.
bool parse_number(std::string_view text, std::uint64_t& out) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  // run is the length of the current identifier. A dot with run 0 catches a leading or doubled
  // dot, and the final check catches a trailing one.
  std::size_t run = 0;
  for (char c : text) {
    if (c == '.') {
      if (run == 0) return false;
      run = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      ++run;
    } else {
      return false;
    }
  }
  return run != 0;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  // The build part is cut off first, so a dash inside it, as in "1.0.0+b-5", is never taken for
  // the pre-release. find('-') then finds the dash right after the patch number, because numbers
  // hold none. For "1.2.3-rc.1+b5" this gives build "b5", pre "rc.1", and 1, 2, 3.
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre)) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::size_t dot1 = text.find('.');
  std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return std::nullopt;
  if (!parse_number(text.substr(0, dot1), version.major) ||
      !parse_number(text.substr(dot1 + 1, dot2 - dot1 - 1), version.minor) ||
      !parse_number(text.substr(dot2 + 1), version.patch)) {
    return std::nullopt;
  }
  return version;
}

std::optional<Url> parse_url(std::string_view text) {
  std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Url url;
  url.scheme = std::string(text.substr(0, colon));
  for (char c : url.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  std::string_view rest = text.substr(colon + 3);
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  std::size_t port = authority.rfind(':');
  if (port != std::string_view::npos) {
    std::uint64_t number = 0;
    if (!parse_number(authority.substr(port + 1), number) || number > 65535) return std::nullopt;
    url.port = static_cast<std::uint16_t>(number);
    authority = authority.substr(0, port);
  }
  if (authority.empty()) return std::nullopt;
  url.host = std::string(authority);
  return url;
}

}  // namespace korvane
