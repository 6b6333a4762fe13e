/*
 * Turns the argument list into one Parsed outcome, reading it left to right. Plain arguments, and
 * everything after "--", become files. Recognised options set flags, while --help and --version
 * return at once. --serve takes an optional numeric port and cannot be combined with files. The
 * help text is completed from the identity values and the default port.
 */
#include "core/app/command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "core/app/identity.h"

namespace vessa::command_line {

namespace {

// A lone "-" is not an option, so it is taken as a file name.
bool is_option(std::string_view argument) { return argument.size() > 1 && argument.starts_with('-'); }

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// from_chars must consume the whole text, and it rejects values above 65535. For example, "70000"
// gives nullopt.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  std::uint16_t port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

void replace(std::string& text, std::string_view placeholder, std::string_view value) {
  // Replaces only the first occurrence of the placeholder.
  text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

Parsed parse(const std::vector<std::string>& arguments) {
  Launch launch;
  std::optional<Serve> serve;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || !is_option(argument)) {
      // "" never counts as an option, because its size is not over 1, so it lands here and is
      // refused.
      if (argument.empty()) return UsageError{"文件名为空"};
      launch.files.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help") {
      return ShowHelp{};
    } else if (argument == "--version") {
      return ShowVersion{};
    } else if (argument == "--automation") {
      launch.automation = true;
    } else if (argument == "--serve") {
      serve = Serve{};
      // A number right after --serve is its port; anything else is not.
      if (i + 1 < arguments.size() && all_digits(arguments[i + 1])) {
        // Example: "--serve 8080" sets port 8080. In "--serve notes.md" the next argument is not
        // all digits, so the default port stays and notes.md becomes a file.
        auto port = parse_port(arguments[++i]);
        // All digits but out of range, as in "99999", is an error rather than a file name.
        if (!port) return UsageError{"端口无效 \"" + arguments[i] + "\"（须为 0 到 65535）"};
        serve->port = *port;
      }
    } else {
      // Unknown options are refused wherever they appear, before or after files.
      return UsageError{"未知选项 \"" + argument + "\""};
    }
  }
  // Checked after the loop, so --serve with files fails in either order.
  if (serve && !launch.files.empty()) return UsageError{"--serve 不打开文件 \"" + launch.files.front() + "\""};
  // Serving wins over a launch, so --automation given together with --serve is dropped.
  if (serve) return *serve;
  return launch;
}

std::string help_text() {
  std::string text = R"(用法：vessa-markdown [选项…] [文件…]

打开 Markdown 和文本数据文件（.md .markdown .txt .json .jsonl .ndjson .yaml .yml .csv .tsv）。
每个文件如同在“打开”面板中选择；相对路径以启动时的工作目录为准。
程序已在运行时，文件交给正在运行的窗口打开。

选项：
  --serve [端口]  不开窗口，在 127.0.0.1 上提供界面的预览站点（默认端口 @PORT@）
  --automation    允许 WebDriver 会话控制窗口（用于测试）
  --help          显示本说明并退出
  --version       显示版本并退出
  --              其后的参数都是文件

环境变量：
  XDG_DATA_HOME             数据目录的上级目录（默认 $HOME/.local/share）；
                            数据目录为其下的 @IDENTIFIER@
  HOME                      未设置 XDG_DATA_HOME 时用于确定数据目录
  VESSA_REGISTRY_URL        插件目录服务的地址
  DBUS_SESSION_BUS_ADDRESS  会话总线：同一用户只运行一个程序实例
  DISPLAY, WAYLAND_DISPLAY  窗口所在的显示服务

退出状态：0 正常；1 启动失败；2 命令行有误；3 数据目录正被另一个进程使用。
)";
  // Both placeholders must be present, since replace does not search past the first miss.
  replace(text, "@PORT@", std::to_string(default_preview_port));
  replace(text, "@IDENTIFIER@", identity::identifier);
  return text;
}

std::string version_text() {
  return std::string(identity::product_name) + " " + std::string(identity::version) + "\n";
}

}  // namespace vessa::command_line
