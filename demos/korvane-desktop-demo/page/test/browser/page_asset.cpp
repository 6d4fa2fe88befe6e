// korvane-page-asset: answers one page request from the program's embedded
// asset table, as the window shell would, so that the browser tests serve
// exactly the bytes the program serves.
//
//   korvane-page-asset ADDRESS   writes the unpacked asset to standard output;
//                                exit status 1 when nothing answers.
//   korvane-page-asset --policy  writes the Content-Security-Policy that the
//                                shell sends with every asset.

#include <cstdio>
#include <string_view>

#include "app_context.hpp"
#include "shell/core/assets.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: korvane-page-asset ADDRESS | --policy\n", stderr);
    return 2;
  }
  if (std::string_view(argv[1]) == "--policy") {
    std::fwrite(korvane::CONTENT_SECURITY_POLICY.data(), 1, korvane::CONTENT_SECURITY_POLICY.size(),
                stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const auto asset = korvane::serve_asset(korvane::page_assets(), argv[1]);
  if (!asset) {
    std::fprintf(stderr, "korvane-page-asset: nothing answers %s\n", argv[1]);
    return 1;
  }
  std::fwrite(asset->bytes.data(), 1, asset->bytes.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
