#include "dispatch.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "payloads.hpp"
#include "state.hpp"

namespace korvane {
namespace {

using shell::ArgResult;
using shell::Invocation;

// The unsigned 64-bit argument `key`: a JSON integer from 0 to 2^64-1 written
// without fraction or exponent. The reader converts floats, negative numbers
// and booleans to integers without complaint, so the kind is checked here and
// a refusal is worded as the reader words its own.
ArgResult<std::uint64_t> command_arg_u64(const Invocation& invocation, std::string_view key) {
  auto invalid = [&](std::string_view why) {
    return ArgResult<std::uint64_t>{std::nullopt,
                                    shell::shell_invalid_args_text(key, invocation.cmd, why)};
  };
  const nlohmann::json* value = shell::shell_command_arg(invocation, key);
  if (value == nullptr) return invalid(shell::shell_missing_key_text(invocation.cmd, key));
  if (value->is_number_unsigned()) return {value->get<std::uint64_t>(), {}};
  if (value->is_number_integer()) {
    const std::int64_t number = value->get<std::int64_t>();
    if (number >= 0) return {static_cast<std::uint64_t>(number), {}};
    return invalid(
        nlohmann::json::out_of_range::create(
            406, fmt::format("number {} is out of range for unsigned integer", number), nullptr)
            .what());
  }
  const std::string found =
      value->is_number_float() ? "floating-point number" : std::string(value->type_name());
  return invalid(nlohmann::json::type_error::create(
                     302, fmt::format("type must be unsigned integer, but is {}", found), nullptr)
                     .what());
}

struct Answer {
  bool ok;
  nlohmann::json value;  // the reply, or the rejection text
};

Answer rejection(std::string text) {
  return {false, std::move(text)};
}

Answer run_command(Invocation& invocation) {
  const std::string& cmd = invocation.cmd;
  if (cmd == "load_db") {
    ArgResult<std::string> root = shell::shell_command_arg_string(invocation, "root");
    if (!root) return rejection(std::move(root.error));
    auto& state = invocation.state->get<DbStateContainer>();
    Window& window = shell::shell_command_arg_window(invocation);
    return {true, load_db(std::move(*root.value), state, window)};
  }
  if (cmd == "search_db") {
    ArgResult<std::string> query = shell::shell_command_arg_string(invocation, "query");
    if (!query) return rejection(std::move(query.error));
    auto& state = invocation.state->get<DbStateContainer>();
    return {true, search_db(std::move(*query.value), state)};
  }
  if (cmd == "get_result_detail") {
    ArgResult<std::uint64_t> index = command_arg_u64(invocation, "index");
    if (!index) return rejection(std::move(index.error));
    auto& state = invocation.state->get<DbStateContainer>();
    return {true, detail_reply(get_result_detail(*index.value, state))};
  }
  return rejection(fmt::format("command {} not found", cmd));
}

std::string failure_text(const std::string& cmd) {
  try {
    throw;
  } catch (const std::exception& e) {
    return fmt::format("command {} failed: {}", cmd, e.what());
  } catch (...) {
    return fmt::format("command {} failed", cmd);
  }
}

}  // namespace

void handle_invoke(Invocation& invocation) {
  // A command that fails (out of memory on a huge query, say) must not end
  // the program: the state mutex is released on the way out and the state
  // stays as it was, so the page gets a rejection and the next call runs.
  // Writing the reply out is part of answering: a reply too big to be
  // written is a failure of the command like any other. A window sends
  // nothing of a reply it could not write whole.
  std::string failed;
  {
    Answer answer{false, nullptr};
    try {
      answer = run_command(invocation);
      shell::shell_reply(invocation, answer.ok, answer.value);
    } catch (...) {
      failed = failure_text(invocation.cmd);
    }
    free_reply(answer.value);
    if (failed.empty()) return;
  }
  // The reply that failed is gone by now, and its memory with it.
  shell::shell_reply(invocation, false, failed);
}

}  // namespace korvane
