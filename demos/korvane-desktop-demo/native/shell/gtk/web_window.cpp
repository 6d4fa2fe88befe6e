/*
 * Hosts one app page in a GTK window through a WebKit view and carries the bridge between that
 * page and native code. The constructor injects the bridge script, signed with a fresh random
 * token, wires the window and view signals, then loads the page under the app prefix. A page
 * message reaches on_message_, which either accept()s it or refuse()s it; an accepted message
 * waits in pending_ for reply(), which can come from any thread, and a message left unanswered is
 * refused. closed_, set on destroy, turns later calls into no-ops.
 */
#include "shell/gtk/web_window.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sys/random.h>

#include "shell/gtk/app_scheme.hpp"
#include "shell/gtk/bridge_script.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/page_limits.hpp"
#include "shell/gtk/window_input.hpp"

namespace korvane::shell {
namespace {

// JSON text as a JavaScript expression. Invalid UTF-8 is replaced rather than
// thrown on, so a reply always reaches the page.
std::string js_value(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What a page call gets back: the JSON text [ok, value], which the bridge
// script reads with one JSON.parse.
std::string reply_text(bool ok, const nlohmann::json& value) {
  // For ok false and value "x" this gives [false,"x"].
  return fmt::format("[{},{}]", ok ? "true" : "false", js_value(value));
}

// The page receives the reply text as a string and parses it itself; the local JSCValue reference
// is dropped once it is handed over.
void answer(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// 128 random bits from the kernel, as hex.
std::string random_token() {
  unsigned char bytes[16];
  std::size_t have = 0;
  // getrandom can return fewer bytes than asked, so the loop keeps filling until all 16 bytes are
  // set.
  while (have < sizeof bytes) {
    const ssize_t got = getrandom(bytes + have, sizeof bytes - have, 0);
    if (got > 0) have += static_cast<std::size_t>(got);
  }
  std::string token;
  // Each byte becomes two lowercase hex digits, so the token is 32 characters long.
  for (unsigned char byte : bytes) token += fmt::format("{:02x}", byte);
  return token;
}

// Rows are width*4 bytes of 8-bit RGBA; an icon 16 pixels wide has rows of 64 bytes.
GdkPixbuf* pixbuf(const RgbaImage& image) {
  return gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                  static_cast<int>(image.width), static_cast<int>(image.height),
                                  static_cast<int>(image.width * 4), nullptr, nullptr);
}

}  // namespace

WebWindow::WebWindow(const WindowConfig& config, const AppContext& context,
                     MessageHandler on_message, DestroyHandler destroyed, PageHandler new_page,
                     const ShellHooks* hooks)
    : label_(config.label),
      on_message_(std::move(on_message)),
      on_destroy_(std::move(destroyed)),
      on_new_page_(std::move(new_page)),
      hooks_(hooks),
      token_(random_token()) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_position(window, config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  // A position is applied only when both x and y are given.
  if (config.x && config.y) {
    gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
  }
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, TRUE);
  gtk_window_set_focus_on_map(window, config.focus);
  GdkPixbuf* icon = pixbuf(context.window_icon);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // User scripts are limited to addresses under the app prefix, so a page from elsewhere gets
  // neither the hook script nor the bridge.
  const std::string allowed = app_prefix() + "*";
  const char* const allow_list[] = {allowed.c_str(), nullptr};
  auto add_script = [&](const std::string& script) {
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  };
  if (hooks_ != nullptr && !hooks_->page_script.empty()) add_script(hooks_->page_script);
  add_script(bridge_script(label_, token_));
  // Each message carries its own reply, which settles the page's promise; no
  // script is evaluated per reply.
  const std::string signal = "script-message-with-reply-received::" + std::string(BRIDGE_HANDLER);
  // The signal is detailed with the handler name, so only messages posted to BRIDGE_HANDLER reach
  // on_script_message.
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(BRIDGE_HANDLER).c_str(), nullptr);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                       "web-context", app_web_context(), nullptr));
  // The view holds its own reference to the content manager through the property, so the local
  // reference is dropped here.
  g_object_unref(content);
  // The page is drawn straight into the window rather than through the web
  // view's compositor. Without a GPU (a virtual display, a remote session)
  // that compositor redraws and presents the whole window in software for
  // every frame, so a blinking caret alone kept a core's tenth busy; drawn
  // directly, a blink repaints the caret's own box.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  report_super_as_meta(GTK_WIDGET(view_));
  trim_context_menus(view_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  // Each activation of the window reaches the page as a focus event with a null payload.
  watch_activation(window, [this] { emit("focus", nullptr); });
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  // config.url is appended to the app prefix, so the first load is an app address.
  const std::string address = app_prefix() + config.url;
  webkit_web_view_load_uri(view_, address.c_str());
  // Only the view is shown here; the window appears only when config.visible is set.
  gtk_widget_show_all(GTK_WIDGET(view_));
  if (config.visible) {
    gtk_widget_show(window_);
    if (config.focus) gtk_window_present(window);
  }
}

WebWindow::~WebWindow() {
  // Cleared first so that destroying the widget here does not call back into the owner while this
  // object is being destroyed.
  on_destroy_ = nullptr;
  if (!closed_) gtk_widget_destroy(window_);
  // Parked replies are released without any answer reaching the page.
  drop_pending();
}

void WebWindow::drop_pending() {
  // Releases the references accept() took on each parked reply and its context.
  for (auto& [call, pending] : pending_) {
    webkit_script_message_reply_unref(pending.reply);
    g_object_unref(pending.context);
  }
  pending_.clear();
}

bool WebWindow::emit(std::string_view event, const nlohmann::json& payload) {
  // Returns false once the window is closed; otherwise the script is built on the caller's thread
  // and only run on the main thread.
  if (closed_) return false;
  std::string script =
      bridge_call("__emit", fmt::format("{}, {}", js_value(event), js_value(payload)));
  // run_script checks closed_ again, because the window may close before the queued task runs.
  run_on_main([this, script = std::move(script)] { run_script(script); });
  return true;
}

void WebWindow::reply(std::uint64_t callback, std::uint64_t error, bool ok,
                      const nlohmann::json& value) {
  note_stage(hooks_, BridgeStage::replied, callback);
  // Written on the caller's thread, so the main thread only hands it over.
  std::string text = reply_text(ok, value);
  run_on_main([this, callback, error, text = std::move(text)] {
    note_stage(hooks_, BridgeStage::on_main, callback);
    // `error` is looked up among the numbers accept() handed out. A missing entry makes the reply
    // a no-op, whether it was answered already or dropped when a new page committed, and so does a
    // different callback.
    auto found = pending_.find(error);
    if (found == pending_.end() || found->second.callback != callback) return;
    const PendingReply pending = found->second;
    pending_.erase(found);
    answer(pending.reply, pending.context, text);
    webkit_script_message_reply_unref(pending.reply);
    g_object_unref(pending.context);
    note_stage(hooks_, BridgeStage::handed, callback);
  });
}

// Works only while on_message_ runs for the current message. It parks that message's reply under
// the next call number, the first being 1, and takes references so the reply outlives the signal.
std::uint64_t WebWindow::accept(std::uint64_t callback) {
  if (current_reply_ == nullptr) return 0;  // answered already: no call has 0
  const std::uint64_t call = ++last_call_;
  pending_.emplace(call, PendingReply{callback, current_reply_, current_context_});
  webkit_script_message_reply_ref(current_reply_);
  g_object_ref(current_context_);
  // Clearing current_reply_ makes the refuse() that follows on_message_, and any second accept(),
  // do nothing.
  current_reply_ = nullptr;
  return call;
}

void WebWindow::refuse(std::string_view text) {
  if (current_reply_ == nullptr) return;
  // The reason goes back as a failed reply, such as [false,"the bridge message was not answered"].
  answer(current_reply_, current_context_, reply_text(false, text));
  current_reply_ = nullptr;
}

void WebWindow::run_script(const std::string& script) {
  if (closed_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool WebWindow::show() {
  if (closed_) return false;
  gtk_widget_show(window_);
  return true;
}

bool WebWindow::hide() {
  if (closed_) return false;
  gtk_widget_hide(window_);
  return true;
}

bool WebWindow::unminimize() {
  if (closed_) return false;
  gtk_window_deiconify(GTK_WINDOW(window_));
  return true;
}

bool WebWindow::set_focus() {
  if (closed_) return false;
  gtk_window_present(GTK_WINDOW(window_));
  return true;
}

void WebWindow::add_listener(std::string_view event) {
  if (event == "close-requested") ++close_listeners_;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  if (window.close_listeners_ == 0) return FALSE;  // nobody asked: let it close
  window.emit("close-requested", nullptr);
  return TRUE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  // Set before the owner's callback, so emit, show and the other calls return false from then on.
  window.closed_ = true;
  if (window.on_destroy_) window.on_destroy_(window);
}

gboolean WebWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  note_stage(window.hooks_, BridgeStage::received, 0);
  // Kept only for the length of the dispatch so accept() and refuse() can reach this message's
  // reply; the context gets no reference until accept().
  window.current_reply_ = reply;
  window.current_context_ = jsc_value_get_context(value);
  const char* uri = webkit_web_view_get_uri(window.view_);
  // The view's current address is checked, so a page off the app scheme gets a refusal instead of
  // reaching the handler.
  if (uri == nullptr || !is_app_address(uri)) {
    spdlog::warn("refused a bridge request from {}", uri == nullptr ? "an unknown page" : uri);
    window.refuse("the bridge serves the app's own page only");
  } else if (!jsc_value_is_string(value)) {
    spdlog::warn("refused a bridge message that is not text");
    window.refuse("a bridge message must be JSON text");
  } else {
    char* text = jsc_value_to_string(value);
    std::string message = text;
    g_free(text);
    window.on_message_(window, message);
    // Sends an error only when on_message_ neither accepted nor refused the message.
    window.refuse("the bridge message was not answered");
  }
  return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
  // Responses are left to WebKit's default decision; only navigation and new-window requests are
  // judged here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The page stays on the app's own scheme, in this one window.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
      is_app_address(uri)) {
    return FALSE;
  }
  // New-window requests, and navigation away from the app scheme, end here and are ignored.
  spdlog::warn("refused navigation to {}", uri == nullptr ? "an unknown address" : uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // Committed: the earlier document is gone, and the new one has run nothing
  // yet. What the earlier one asked for goes with it: a page that does not
  // listen for the close request again lets the window close.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& window = *static_cast<WebWindow*>(self);
  window.close_listeners_ = 0;
  window.drop_pending();  // their page is gone
  if (window.on_new_page_) window.on_new_page_(window);
}

}  // namespace korvane::shell
