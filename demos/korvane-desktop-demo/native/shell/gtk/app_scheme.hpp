#pragma once

// The app's own URI scheme: the one web context of the process answers every
// request under it from the context's asset table.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/core/app_context.hpp"

namespace korvane::shell {

// Everything the page may load or navigate to lies under this prefix.
std::string app_prefix();

// Whether `uri` is the app's origin or lies under it.
bool is_app_address(std::string_view uri);

// The one web context of the process. Ephemeral: the page's cache, storage
// and every other website data (cookies, the HSTS list) stay in memory, so
// that the settings file remains the only thing the program writes.
WebKitWebContext* app_web_context();

// Serves the page from the context's asset table under the app's own scheme,
// for every web view of the process. Call once, before the first window.
void register_app_scheme(const AppContext& context);

}  // namespace korvane::shell
