// shell_run: builds the running application from the builder's declarations
// and the context, routes the page's requests and runs the GTK event loop.
//
// Threads: everything GTK or WebKit runs here on the main thread. The invoke
// handler runs on one dispatch thread, one invocation at a time in arrival
// order; plug-in commands run on a thread of their own, so a settings request
// never waits behind a long scan. Replies and events from either thread are
// marshalled back to the main thread by the window.

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <vector>

#include "shell/core/app_context.hpp"
#include "shell/core/builder.hpp"
#include "shell/core/json_read.hpp"
#include "shell/core/serial_queue.hpp"
#include "shell/gtk/app_scheme.hpp"
#include "shell/gtk/bridge_script.hpp"
#include "shell/gtk/dialog.hpp"
#include "shell/gtk/log_bridge.hpp"
#include "shell/gtk/opener.hpp"
#include "shell/gtk/paths.hpp"
#include "shell/gtk/shortcuts.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/web_window.hpp"

namespace korvane::shell {
namespace {

const std::string* string_arg(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found != args.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

class ShellApp : public AppHandle {
 public:
  ShellApp(Builder builder, const AppContext& context)
      : builder_(std::move(builder)),
        context_(context),
        shortcuts_([this](const std::string& accelerator) { on_shortcut(accelerator); }) {}

  void build() {
    for (const auto& plugin : builder_.plugins) plugin->setup(context_);
    register_app_scheme(context_);
    for (const WindowConfig& config : context_.windows) {
      windows_.push_back(std::make_unique<WebWindow>(
          config, context_,
          [this](WebWindow& window, const std::string& message) { on_message(window, message); },
          [this](WebWindow&) { on_window_destroyed(); },
          // A page loaded again (a reload) starts with no shortcut of its own
          // and registers its hotkey anew: the earlier page's must not stand
          // in the way, nor call a handler that no longer exists.
          [this](WebWindow& window) { shortcuts_.remove_all(&window); }, builder_.hooks.get()));
    }
    if (builder_.tray) {
      tray_ = std::make_unique<TrayIcon>(
          context_.tray_icon, builder_.tray->menu, [this](const TrayEvent& event) {
            for (TrayEventHandler listener : builder_.tray_listeners) {
              listener(*this, event);
            }
          });
    }
  }

  // The shell's exit event: every plug-in gets to finish (the store saves).
  void exit() {
    for (const auto& plugin : builder_.plugins) plugin->on_exit();
  }

  AppWindow* get_window(std::string_view label) override { return find_window(label); }

 private:
  WebWindow* find_window(std::string_view label) {
    for (const auto& window : windows_) {
      if (window->label() == label && !window->closed()) return window.get();
    }
    return nullptr;
  }

  void on_window_destroyed() {
    for (const auto& window : windows_) {
      if (!window->closed()) return;
    }
    gtk_main_quit();
  }

  void on_shortcut(const std::string& accelerator) {
    const std::string script = bridge_call("__shortcut", nlohmann::json(accelerator).dump());
    for (const auto& window : windows_) window->run_script(script);
  }

  // One bridge message: {cmd, args, callback, error, token}. Every message is
  // answered: a call whose message cannot be read or does not come from the
  // bridge script of the app's top frame is rejected at once.
  void on_message(WebWindow& window, const std::string& text) {
    JsonRead read = read_json(text);
    if (!read) {
      spdlog::warn("refused a bridge message that cannot be read: {}", read.error);
      return window.refuse(fmt::format("the bridge message cannot be read: {}", read.error));
    }
    nlohmann::json message = std::move(read.value);
    const std::string* token = string_arg(message, "token");
    if (token == nullptr || !window.is_bridge_token(*token)) {
      spdlog::warn("refused a bridge message from outside the app's top frame");
      return window.refuse("the bridge serves the app's top frame only");
    }
    if (!message.contains("cmd") || !message["cmd"].is_string() || !message.contains("callback") ||
        !message["callback"].is_number_unsigned() || !message.contains("error") ||
        !message["error"].is_number_unsigned()) {
      spdlog::warn("refused a malformed bridge message");
      return window.refuse("a bridge message needs a command name and two call ids");
    }
    std::string cmd = message["cmd"].get<std::string>();
    nlohmann::json args = message.contains("args") ? std::move(message["args"]) : nlohmann::json();
    const std::uint64_t callback = message["callback"].get<std::uint64_t>();
    const ShellHooks* hooks = builder_.hooks.get();
    note_stage(hooks, BridgeStage::parsed, callback, cmd);
    // From here on, the call's second id is the window's own for it.
    const std::uint64_t error = window.accept(callback);

    if (cmd.starts_with("plugin:")) {
      on_plugin_request(window, cmd, std::move(args), callback, error);
    } else if (cmd.starts_with("shell:")) {
      on_shell_request(window, std::string_view(cmd).substr(6), args, callback, error);
    } else {
      note_stage(hooks, BridgeStage::queued, callback);
      // The handler answers every call, unless even its rejection cannot be
      // made (memory running short): the call is then rejected from here.
      std::string name = cmd;
      dispatch_.post(
          [this, &window, hooks, cmd = std::move(cmd), args = std::move(args), callback,
           error]() mutable {
            note_stage(hooks, BridgeStage::started, callback);
            Invocation invocation{std::move(cmd),  std::move(args), &window,
                                  &builder_.state, callback,        error};
            builder_.invoke_handler(invocation);
          },
          reject_on_failure(window, std::move(name), callback, error));
    }
  }

  static SerialQueue::Failed reject_on_failure(WebWindow& window, std::string cmd,
                                               std::uint64_t callback, std::uint64_t error) {
    return [&window, cmd = std::move(cmd), callback, error](const std::string& what) {
      window.reply(callback, error, false, fmt::format("command {} failed: {}", cmd, what));
    };
  }

  // "plugin:<name>|<command>"
  void on_plugin_request(WebWindow& window, const std::string& cmd, nlohmann::json args,
                         std::uint64_t callback, std::uint64_t error) {
    const std::size_t bar = cmd.find('|');
    const std::string_view name = std::string_view(cmd).substr(7, bar - 7);
    for (const auto& plugin : builder_.plugins) {
      if (plugin->name() != name || bar == std::string::npos) continue;
      plugin_queue_.post(
          [plugin = plugin.get(), &window, command = cmd.substr(bar + 1), args = std::move(args),
           callback, error] {
            PluginReply reply = plugin->handle(command, args, window);
            window.reply(callback, error, reply.ok, reply.value);
          },
          reject_on_failure(window, cmd, callback, error));
      return;
    }
    window.reply(callback, error, false, fmt::format("command {} not found", cmd));
  }

  // The page operations of the shell itself; all of them run here, on the
  // main thread, and none waits for a running command.
  void on_shell_request(WebWindow& window, std::string_view op, const nlohmann::json& args,
                        std::uint64_t callback, std::uint64_t error) {
    auto resolve = [&](nlohmann::json value) { window.reply(callback, error, true, value); };
    auto reject = [&](std::string text) { window.reply(callback, error, false, text); };
    auto window_op = [&](bool done) {
      done ? resolve(nullptr) : reject(fmt::format("the window {} is closed", window.label()));
    };
    const std::string* text = nullptr;
    if (op == "listen") {
      if (!(text = string_arg(args, "event"))) return reject("listen needs an event name");
      window.add_listener(*text);
      resolve(nullptr);
    } else if (op == "window.hide") {
      window_op(window.hide());
    } else if (op == "window.show") {
      window_op(window.show());
    } else if (op == "window.unminimize") {
      window_op(window.unminimize());
    } else if (op == "window.setFocus") {
      window_op(window.set_focus());
    } else if (op == "shortcut.register") {
      if (!(text = string_arg(args, "accelerator"))) return reject("register needs an accelerator");
      if (std::optional<std::string> failure = shortcuts_.add(*text, &window)) {
        return reject(*failure);
      }
      resolve(nullptr);
    } else if (op == "shortcut.unregister") {
      if (!(text = string_arg(args, "accelerator")))
        return reject("unregister needs an accelerator");
      shortcuts_.remove(*text);
      resolve(nullptr);
    } else if (op == "path.documentDir") {
      resolve(document_dir());
    } else if (op == "path.dirname") {
      if (!(text = string_arg(args, "path"))) return reject("dirname needs a path");
      resolve(dirname(*text));
    } else if (op == "opener.open") {
      if (!(text = string_arg(args, "path"))) return reject("open needs a path");
      if (std::optional<std::string> failure = open_with_default_program(*text)) {
        return reject(*failure);
      }
      resolve(nullptr);
    } else if (op == "dialog.open") {
      open_dialog(window, args, callback, error);
    } else {
      reject(fmt::format("command shell:{} not found", op));
    }
  }

  void open_dialog(WebWindow& window, const nlohmann::json& args, std::uint64_t callback,
                   std::uint64_t error) {
    if (builder_.hooks && builder_.hooks->choose_folder) {
      std::optional<std::string> chosen = builder_.hooks->choose_folder();
      window.reply(callback, error, true, chosen ? nlohmann::json(*chosen) : nlohmann::json());
      return;
    }
    ChooserOptions options;
    if (const std::string* title = string_arg(args, "title")) options.title = *title;
    if (const std::string* path = string_arg(args, "defaultPath")) options.default_path = *path;
    if (args.is_object() && args.contains("directory") && args["directory"].is_boolean()) {
      options.directory = args["directory"].get<bool>();
    }
    open_chooser(window.gtk_window(), options,
                 [&window, callback, error](std::optional<std::string> chosen) {
                   window.reply(callback, error, true,
                                chosen ? nlohmann::json(*chosen) : nlohmann::json());
                 });
  }

  Builder builder_;
  const AppContext& context_;
  Shortcuts shortcuts_;
  std::vector<std::unique_ptr<WebWindow>> windows_;
  std::unique_ptr<TrayIcon> tray_;
  // Last, so that their threads stop before the windows they answer go.
  SerialQueue plugin_queue_;
  SerialQueue dispatch_;
};

}  // namespace

std::optional<std::string> shell_run(Builder builder, const AppContext& context) {
  route_glib_logs();
  // Global shortcuts and the status icon exist on X11 only.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return "cannot open the display (is DISPLAY set?)";
  ShellApp app(std::move(builder), context);
  app.build();
  gtk_main();
  app.exit();
  return std::nullopt;
}

}  // namespace korvane::shell
