// Throughput of the bridge's JSON reader and writer against nlohmann's parse
// and dump, on the shapes that cross the bridge: one long document text (ASCII
// prose, then CJK) and a list of small records.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "median.h"
#include "core/json/read.h"
#include "core/json/write.h"

namespace {

using vessa::shell::Json;

constexpr int rounds = 15;
constexpr std::size_t document_size = 8'388'608;


// Lines of `line` up to the document size: a line break escape per line.
std::string document_of(const std::string& line) {
  std::string text;
  while (text.size() + line.size() <= document_size) text += line;
  return text;
}

Json records() {
  Json list = Json::array();
  for (int i = 0; i < 256; ++i)
    list.push_back({{"id", i}, {"name", "note-" + std::to_string(i) + ".md"}, {"dirty", i % 3 == 0},
                    {"size", 1024 * i}, {"path", "/home/user/文稿/note-" + std::to_string(i) + ".md"}});
  return list;
}

double mb_per_s(std::size_t bytes, double ms) { return static_cast<double>(bytes) / 1e3 / ms; }

void measure(const char* name, const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (vessa::write_json(value) != text) throw std::runtime_error(std::string(name) + ": written text differs");
  if (std::get<Json>(vessa::read_json(text)) != value) throw std::runtime_error(std::string(name) + ": read value differs");

  double read_ms = median_ms(rounds, [&] { auto value = vessa::read_json(text); });
  double parse_ms = median_ms(rounds, [&] { auto value = Json::parse(text); });
  double write_ms = median_ms(rounds, [&] { auto text = vessa::write_json(value); });
  double dump_ms = median_ms(rounds, [&] { auto text = value.dump(-1, ' ', false, Json::error_handler_t::replace); });
  std::printf("%s: %zu bytes of JSON\n", name, text.size());
  std::printf("  read_json  %8.3f ms %7.0f MB/s   nlohmann parse %8.3f ms %7.0f MB/s   %5.1fx\n", read_ms,
              mb_per_s(text.size(), read_ms), parse_ms, mb_per_s(text.size(), parse_ms), parse_ms / read_ms);
  std::printf("  write_json %8.3f ms %7.0f MB/s   nlohmann dump  %8.3f ms %7.0f MB/s   %5.1fx\n", write_ms,
              mb_per_s(text.size(), write_ms), dump_ms, mb_per_s(text.size(), dump_ms), dump_ms / write_ms);
}

}  // namespace

int main() {
  std::printf("median of %d runs, MB = 10^6 bytes of JSON text\n", rounds);
  measure("8 MiB ASCII document argument",
          {{"id", 7}, {"text", document_of("A line of *Markdown* prose, with \"quotes\" and some `code`.\n")}});
  measure("8 MiB CJK document argument",
          {{"id", 7}, {"text", document_of("这是一行中文的标记文本，其中有「引号」和一些代码。\n")}});
  measure("256 small records", records());
  return 0;
}
