/*
 * Installs a GLib structured log writer that forwards records to spdlog. write_log takes the
 * domain and message from the record's text fields and skips what GLib's default writer would
 * drop. It then maps the GLib level onto an spdlog level and prefixes the domain when one is set.
 */
#include "shell/gtk/log_bridge.hpp"

#include <glib.h>
#include <spdlog/spdlog.h>

#include <string_view>

namespace korvane::shell {
namespace {

GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  std::string_view domain, message = "(no message)";
  for (gsize i = 0; i < count; ++i) {
    std::string_view key = fields[i].key;
    if (fields[i].length != -1) continue;  // binary fields are not text
    if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
    if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
  }
  std::string domain_text(domain);
  if (g_log_writer_default_would_drop(level, domain.empty() ? nullptr : domain_text.c_str())) {
    return G_LOG_WRITER_HANDLED;
  }
  // Debug and any unmatched level stay at debug; a warning from the domain Gtk is logged at warn
  // as "Gtk: text".
  spdlog::level::level_enum spd_level = spdlog::level::debug;
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) {
    spd_level = spdlog::level::err;
  } else if (level & G_LOG_LEVEL_WARNING) {
    spd_level = spdlog::level::warn;
  } else if (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) {
    spd_level = spdlog::level::info;
  }
  if (domain.empty()) {
    spdlog::log(spd_level, "{}", message);
  } else {
    spdlog::log(spd_level, "{}: {}", domain, message);
  }
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_glib_logs() {
  // GLib lets a writer be set only once per process, so this is called once, early.
  g_log_set_writer_func(write_log, nullptr, nullptr);
}

}  // namespace korvane::shell
