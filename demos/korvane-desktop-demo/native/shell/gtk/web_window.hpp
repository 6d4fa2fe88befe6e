#pragma once

// A native window holding the web view that shows the embedded page.

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shell/core/app_context.hpp"
#include "shell/core/app_handle.hpp"
#include "shell/core/hooks.hpp"
#include "shell/core/invoke.hpp"

namespace korvane::shell {

class WebWindow : public ShellWindow, public AppWindow {
 public:
  // Called on the main thread with the JSON text of each bridge message from
  // the app's own page. The handler answers the message with accept() or
  // refuse() before it returns; a message it leaves unanswered is refused.
  using MessageHandler = std::function<void(WebWindow& window, const std::string& message)>;
  using DestroyHandler = std::function<void(WebWindow& window)>;
  // Called on the main thread each time a page replaces the one before (its
  // first load too), before any script of the new page runs.
  using PageHandler = std::function<void(WebWindow& window)>;

  // Creates the window and starts loading its page (main thread).
  // `hooks` (may be null) outlives the window.
  WebWindow(const WindowConfig& config, const AppContext& context, MessageHandler on_message,
            DestroyHandler destroyed, PageHandler new_page, const ShellHooks* hooks);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // Any thread.
  std::string label() const override { return label_; }
  bool emit(std::string_view event, const nlohmann::json& payload) override;
  void reply(std::uint64_t callback, std::uint64_t error, bool ok,
             const nlohmann::json& value) override;
  bool closed() const { return closed_; }

  // Main thread.
  bool show() override;
  bool hide() override;
  bool unminimize() override;
  bool set_focus() override;
  // Notes that the page listens for `event`; a close request is then passed
  // to the page instead of closing the window, until another page replaces it.
  void add_listener(std::string_view event);
  // Runs `script` in the page unless the window is closed.
  void run_script(const std::string& script);
  // While the message handler runs: keeps the message's reply for the call
  // `callback` of the page and returns the id that reply() takes with
  // `callback`, in place of the page's error id, to settle the call later.
  // The page's ids start again with every page, so they are no key: the id
  // returned is never used again in the window, and the calls of a page are
  // dropped when another page replaces it, so that a late reply to one of
  // them settles nothing of the new page.
  std::uint64_t accept(std::uint64_t callback);
  // While the message handler runs: rejects the page's call with `text` now.
  void refuse(std::string_view text);
  // Whether `token` is the secret that only the bridge script of this
  // window's top frame holds: a message without it comes from elsewhere (a
  // nested frame, or a script that bypassed the bridge).
  bool is_bridge_token(std::string_view token) const { return token == token_; }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> closed_ = false;
  int close_listeners_ = 0;
  MessageHandler on_message_;
  DestroyHandler on_destroy_;
  PageHandler on_new_page_;
  const ShellHooks* hooks_;
  std::string token_;

  // A page call waiting for its reply; both references are held (main thread).
  struct PendingReply {
    std::uint64_t callback;
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };
  // Drops every call waiting for its reply, unanswered (main thread).
  void drop_pending();

  // The message the handler is answering right now (main thread).
  WebKitScriptMessageReply* current_reply_ = nullptr;
  JSCContext* current_context_ = nullptr;
  // The calls of the page shown, by the id accept() gave them (main thread).
  std::unordered_map<std::uint64_t, PendingReply> pending_;
  std::uint64_t last_call_ = 0;
};

}  // namespace korvane::shell
