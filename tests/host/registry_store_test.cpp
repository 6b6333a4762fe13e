// Install, read and remove against a real HTTP server on 127.0.0.1, fetched
// with the system's curl.
#include "core/registry/registry.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/app/dispatcher.h"
#include "core/files/system.h"
#include "core/media/id.h"
#include "core/registry/download.h"
#include "core/registry/verify.h"
#include "fake_shell.h"
#include "files_fixture.h"

namespace vessa::test {
namespace {

using registry::Package;

const std::string unreachable = "无法下载插件，请检查目录服务是否可达";
const std::string refused = "插件包校验失败，请检查目录版本";
const std::string not_installed = "请先在插件中心安装格式化文本";
const std::string bad_encoding = "插件文本编码无效";

struct Response {
  std::string status;  // "200 OK"
  std::string body;
  std::string extra_headers;
};

// Answers each GET from a fixed table, one connection per request; unknown
// paths get 404. Runs until destroyed.
class HttpServer {
 public:
  explicit HttpServer(std::map<std::string, Response> routes) : routes_(std::move(routes)) {
    listener_ = files::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.get(), 8) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen: " + files::system_text(errno));
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpServer() {
    stop_ = true;
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/registry/"; }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd ready{listener_.get(), POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      files::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (client.get() >= 0) answer(client.get());
    }
  }

  void answer(int client) {
    std::string request;
    char chunk[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t count = ::read(client, chunk, sizeof chunk);
      if (count <= 0) return;
      request.append(chunk, count);
    }
    std::size_t start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
    }
    auto route = routes_.find(path);
    Response response = route != routes_.end() ? route->second : Response{"404 Not Found", "no such package\n", ""};
    std::string reply = "HTTP/1.1 " + response.status + "\r\nContent-Length: " +
                        std::to_string(response.body.size()) + "\r\nConnection: close\r\n" +
                        response.extra_headers + "\r\n" + response.body;
    for (std::size_t sent = 0; sent < reply.size();) {
      ssize_t count = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) return;
      sent += count;
    }
  }

  std::map<std::string, Response> routes_;
  files::UniqueFd listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

std::string sha256_of(std::string_view bytes) {
  return media::content_id(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Package package_for(std::string_view bytes, std::string file = "format-text-1.0.0.js") {
  return {"format-text", std::move(file), sha256_of(bytes), bytes.size()};
}

Response ok(std::string body) { return {"200 OK", std::move(body), ""}; }

class RegistryStoreTest : public testing::Test {
 protected:
  TempDir dir;
  FakeWindow window;
  FakeApp app{window, dir / "data" / "app.vessa.editor"};  // created by the first install
  Runtime runtime;
  fs::path stored = app.data_dir() / "plugins" / "format-text-1.0.0.js";
  const std::string script = "self.onmessage = (event) => postMessage(event.data); // 格式化\n";

  // install waits for the network, so it is called from a blocking task.
  shell::Answer install(const Package& package, const std::string& base) {
    std::promise<shell::Answer> answer;
    runtime.spawn_blocking([&] { answer.set_value(registry::install(runtime.cancelled(), app, package, base)); });
    return answer.get_future().get();
  }
  std::string read(const Package& package) {
    auto answer = registry::read(app, package);
    return std::holds_alternative<shell::Json>(answer) ? std::get<shell::Json>(answer).get<std::string>()
                                                       : "error: " + error_text(answer);
  }
};

TEST_F(RegistryStoreTest, InstallReadRemoveCycle) {
  Package package = package_for(script);
  HttpServer server({{"/registry/format-text-1.0.0.js", ok(script)}});
  EXPECT_FALSE(registry::installed(app, package));
  EXPECT_EQ(read(package), "error: " + not_installed);

  EXPECT_EQ(json_of(install(package, server.base())), nullptr);
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/registry/format-text-1.0.0.js"});
  EXPECT_TRUE(registry::installed(app, package));
  EXPECT_EQ(read(package), script);
  EXPECT_EQ(read_file(stored), script);

  // A second install downloads again and replaces the file.
  EXPECT_EQ(json_of(install(package, server.base())), nullptr);
  EXPECT_EQ(server.paths().size(), 2u);
  EXPECT_EQ(read(package), script);

  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(json_of(registry::remove(app, package)), nullptr) << "round " << round;
    EXPECT_FALSE(registry::installed(app, package));
    EXPECT_EQ(read(package), "error: " + not_installed);
  }
  EXPECT_TRUE(fs::is_directory(stored.parent_path()));
}

TEST_F(RegistryStoreTest, FailedInstallsKeepTheStoredPackage) {
  Package package = package_for(script);
  std::string wrong_digest = script;
  wrong_digest[0] = 'S';
  HttpServer server({
      {"/registry/format-text-1.0.0.js", ok(script)},
      {"/short/format-text-1.0.0.js", ok(script.substr(0, script.size() - 1))},
      {"/long/format-text-1.0.0.js", ok(script + "\n")},
      {"/digest/format-text-1.0.0.js", ok(wrong_digest)},
      {"/moved/format-text-1.0.0.js",
       {"302 Found", "<a href=\"/registry/format-text-1.0.0.js\">Found</a>\n",
        "Location: /registry/format-text-1.0.0.js\r\n"}},
      {"/error/format-text-1.0.0.js", {"500 Internal Server Error", script, ""}},
  });
  std::string root = server.base().substr(0, server.base().size() - std::string("registry/").size());
  ASSERT_EQ(json_of(install(package, server.base())), nullptr);

  struct Case {
    const char* directory;
    std::string expected;
  };
  const Case cases[] = {
      {"missing/", unreachable},  // 404
      {"error/", unreachable},
      {"short/", refused},
      {"long/", refused},
      {"digest/", refused},
      {"moved/", refused},  // the redirect's own body is checked, not followed
  };
  for (const Case& test : cases) {
    EXPECT_EQ(error_text(install(package, root + test.directory)), test.expected) << test.directory;
    EXPECT_EQ(read_file(stored), script) << test.directory;
    EXPECT_TRUE(dir.temporary_files().empty());
  }
  std::vector<std::string> paths = server.paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/registry/format-text-1.0.0.js"), 1);
  EXPECT_EQ(read(package), script);
}

TEST_F(RegistryStoreTest, NothingIsFetchedFromARefusedEndpoint) {
  Package package = package_for(script);
  HttpServer server({{"/registry/format-text-1.0.0.js", ok(script)}});
  std::string over_lan = server.base();
  over_lan.replace(over_lan.find("127.0.0.1"), 9, "127.0.0.2");
  EXPECT_EQ(error_text(install(package, over_lan)), "插件目录需要 HTTPS 地址并以 / 结尾，本机验收可用 HTTP。");
  EXPECT_EQ(error_text(install(package, "nowhere")), "插件目录地址无效");
  Package nameless{"format-text", std::nullopt, "ab", 1};
  EXPECT_EQ(error_text(install(nameless, server.base())), "插件文件名缺失");
  EXPECT_TRUE(server.paths().empty());
  EXPECT_FALSE(fs::exists(stored.parent_path()));
}

TEST_F(RegistryStoreTest, UnreachableServiceFails) {
  // A port that was just free: nothing listens there any more.
  std::string base;
  {
    HttpServer gone({});
    base = gone.base();
  }
  EXPECT_EQ(error_text(install(package_for(script), base)), unreachable);
}

// Listens on 127.0.0.1 and leaves every request unanswered.
class StalledServer {
 public:
  StalledServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.get(), 8) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen: " + files::system_text(errno));
    }
    port_ = ntohs(address.sin_port);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/registry/"; }
  // Waits for the next client, at most 10 s; the connection stays open,
  // unanswered, while held. Invalid when no client came.
  files::UniqueFd accept() {
    pollfd ready{listener_.get(), POLLIN, 0};
    if (::poll(&ready, 1, 10'000) != 1) return files::UniqueFd();
    return files::UniqueFd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  }

 private:
  files::UniqueFd listener_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  std::uint16_t port_ = 0;
};

// curl would wait for its own time-out and then say so; killed, it says nothing.
TEST_F(RegistryStoreTest, CancellingKillsADownloadThatWaitsForTheServer) {
  StalledServer server;
  std::stop_source cancel;
  std::promise<shell::Result<registry::Download>> result;
  auto downloaded = result.get_future();
  std::thread fetch(
      [&] { result.set_value(registry::download(server.base() + "format-text-1.0.0.js", cancel.get_token())); });
  files::UniqueFd connection = server.accept();
  cancel.request_stop();
  auto outcome = downloaded.get();
  fetch.join();
  ASSERT_GE(connection.get(), 0) << "curl never connected";
  ASSERT_TRUE(outcome) << error_text(outcome.error());
  const auto& download = *outcome;
  EXPECT_FALSE(download.succeeded);
  EXPECT_EQ(download.diagnostics, "");
}

TEST_F(RegistryStoreTest, AnInstallCancelledWhileDownloadingFailsAndStoresNothing) {
  StalledServer server;
  std::promise<shell::Answer> answer;
  auto installed = answer.get_future();
  runtime.spawn_blocking(
      [&] { answer.set_value(registry::install(runtime.cancelled(), app, package_for(script), server.base())); });
  files::UniqueFd connection = server.accept();
  runtime.cancel();
  EXPECT_EQ(error_text(installed.get()), unreachable);
  EXPECT_GE(connection.get(), 0) << "curl never connected";
  EXPECT_FALSE(fs::exists(stored));
}

TEST_F(RegistryStoreTest, AlteredStoredPackageIsRefusedOnEveryRead) {
  Package package = package_for(script);
  HttpServer server({{"/registry/format-text-1.0.0.js", ok(script)}});
  ASSERT_EQ(json_of(install(package, server.base())), nullptr);

  std::string altered = script;
  altered.back() = ' ';
  write_file(stored, altered);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(read(package), "error: " + refused);
    EXPECT_TRUE(registry::installed(app, package));
  }
  write_file(stored, script + script);  // another version left behind
  EXPECT_EQ(read(package), "error: " + refused);
}

TEST_F(RegistryStoreTest, OversizedStoredFileIsRefused) {
  // A catalog claiming one byte past the limit can never be satisfied.
  std::string big(registry::package_limit + 1, 'a');
  fs::create_directories(stored.parent_path());
  write_file(stored, big);
  EXPECT_EQ(read(package_for(big)), "error: " + refused);
}

TEST_F(RegistryStoreTest, InvalidUtf8InstallsButNeverReads) {
  const std::string latin1 = "// caf\xe9\n";
  Package package = package_for(latin1);
  HttpServer server({{"/registry/format-text-1.0.0.js", ok(latin1)}});
  EXPECT_EQ(json_of(install(package, server.base())), nullptr);
  EXPECT_EQ(read_file(stored), latin1);
  EXPECT_TRUE(registry::installed(app, package));
  for (int round = 0; round < 2; ++round) EXPECT_EQ(read(package), "error: " + bad_encoding);
}

TEST_F(RegistryStoreTest, InstalledFollowsLinksAndWantsARegularFile) {
  Package package = package_for(script);
  fs::create_directories(stored);  // a directory in the package's place: it opens, but cannot be read
  EXPECT_FALSE(registry::installed(app, package));
  EXPECT_EQ(read(package), "error: " + files::system_text(EISDIR));
  fs::remove(stored);

  write_file(dir / "elsewhere.js", script);
  fs::create_symlink(dir / "elsewhere.js", stored);
  EXPECT_TRUE(registry::installed(app, package));
  EXPECT_EQ(read(package), script);
  fs::remove(dir / "elsewhere.js");
  EXPECT_FALSE(registry::installed(app, package));
}

// The commands themselves: built-in catalog, endpoint from the environment,
// through the dispatcher like a page call.
TEST_F(RegistryStoreTest, CommandsServeTheBuiltInPackage) {
  fs::path published = fs::path(__FILE__).parent_path().parent_path().parent_path() / "registry" /
                       "format-text-1.0.0.js";
  if (!fs::exists(published)) GTEST_SKIP() << published << " is not there yet";
  std::string package = read_file(published);
  HttpServer server({{"/registry/format-text-1.0.0.js", ok(package)}});
  ::setenv("VESSA_REGISTRY_URL", server.base().c_str(), 1);

  OpenFiles files;
  Dispatcher dispatcher(app, runtime, files, command_table());
  auto call = [&](const char* command) {
    Caller caller;
    dispatcher.dispatch(caller.call(command, shell::Json::object(), &window));
    return caller.wait().answer;
  };
  EXPECT_EQ(json_of(call("formatter_installed")), false);
  EXPECT_EQ(error_text(call("read_formatter")), not_installed);
  EXPECT_EQ(json_of(call("install_formatter")), nullptr);
  EXPECT_EQ(json_of(call("formatter_installed")), true);
  EXPECT_EQ(json_of(call("read_formatter")), package);
  EXPECT_EQ(json_of(call("remove_formatter")), nullptr);
  EXPECT_EQ(json_of(call("remove_formatter")), nullptr);
  EXPECT_EQ(json_of(call("formatter_installed")), false);
  ::unsetenv("VESSA_REGISTRY_URL");
}

}  // namespace
}  // namespace vessa::test
