#include "core/json/write.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "core/json/scan.h"

namespace vessa {

namespace {

using shell::Json;
using namespace json_scan;

// Strings are escaped in slices of this many bytes, so the room asked for each
// (six output bytes per input byte at worst) stays small.
constexpr std::size_t slice = 4096;

// The output text, written through raw cursors into one string that is sized
// ahead and cut to length at the end.
class Sink {
 public:
  explicit Sink(std::size_t estimate) { text_.resize(estimate); }

  // A cursor with room for `count` bytes; hand the moved cursor to commit().
  char* room(std::size_t count) {
    if (text_.size() - used_ < count) text_.resize(std::max(text_.size() + text_.size() / 2, used_ + count));
    return text_.data() + used_;
  }
  void commit(const char* cursor) { used_ = static_cast<std::size_t>(cursor - text_.data()); }

  void append(std::string_view bytes) {
    char* at = room(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void append(char byte) {
    *room(1) = byte;
    ++used_;
  }

  std::size_t size() const { return used_; }
  void cut(std::size_t size) { used_ = size; }

  std::string take() && {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  std::string text_;
  std::size_t used_ = 0;
};

// Room for the whole text, with a margin for escapes, so a long string is written
// without the output moving.
std::size_t estimated_size(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      std::size_t size = 2;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>())
        size += key.size() + 4 + estimated_size(member);
      return size;
    }
    case Json::value_t::array: {
      std::size_t size = 2;
      for (const auto& item : value.get_ref<const Json::array_t&>()) size += 1 + estimated_size(item);
      return size;
    }
    case Json::value_t::string: {
      std::size_t size = value.get_ref<const std::string&>().size();
      return size + size / 8 + 2;
    }
    default:
      return 24;
  }
}

char* write_escape(char* out, unsigned char c) {
  constexpr std::string_view hex = "0123456789abcdef";
  *out++ = '\\';
  switch (c) {
    case '"': *out++ = '"'; break;
    case '\\': *out++ = '\\'; break;
    case '\b': *out++ = 'b'; break;
    case '\f': *out++ = 'f'; break;
    case '\n': *out++ = 'n'; break;
    case '\r': *out++ = 'r'; break;
    case '\t': *out++ = 't'; break;
    default:
      out = std::copy_n("u00", 3, out);
      *out++ = hex[c >> 4];
      *out++ = hex[c & 0xF];
  }
  return out;
}

// Copies [p, stop) to `out`, escaped; a multibyte sequence may run on past `stop`,
// up to `end`. False at invalid UTF-8.
bool copy_escaped(const char*& p, const char* stop, const char* end, char*& out) {
  while (p < stop) {
    if (stop - p >= 8) {
      std::uint64_t word = load(p);
      store(out, word);
      std::uint64_t flags = stops(word);
      if (!flags) {
        p += 8;
        out += 8;
        continue;
      }
      int clean = first(flags);
      p += clean;
      out += clean;
    }
    auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (is_special(c))
        out = write_escape(out, c);
      else
        *out++ = static_cast<char>(c);
      ++p;
      continue;
    }
    // Multibyte text such as CJK comes in runs: check one whole, copy it at once.
    const char* run = p;
    p = skip_multibyte(p, stop, end);
    if (p < stop && is_multibyte(*p)) return false;
    out = std::copy(run, p, out);
  }
  return true;
}

void write_string(Sink& sink, const std::string& text) {
  std::size_t start = sink.size();
  sink.append('"');
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* stop = p + std::min<std::size_t>(slice, static_cast<std::size_t>(end - p));
    char* out = sink.room(6 * static_cast<std::size_t>(stop - p) + 8);
    if (!copy_escaped(p, stop, end, out)) {
      // Text from our own code is valid UTF-8; for anything else nlohmann's
      // replacement of bad sequences is the behaviour to match.
      sink.cut(start);
      sink.append(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
      return;
    }
    sink.commit(out);
  }
  sink.append('"');
}

template <class Integer>
void write_integer(Sink& sink, Integer number) {
  constexpr std::size_t digits = 24;
  char* out = sink.room(digits);
  sink.commit(std::to_chars(out, out + digits, number).ptr);
}

void write_value(Sink& sink, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      sink.append('{');
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) sink.append(',');
        first = false;
        write_string(sink, key);
        sink.append(':');
        write_value(sink, member);
      }
      sink.append('}');
      return;
    }
    case Json::value_t::array: {
      sink.append('[');
      bool first = true;
      for (const auto& item : value.get_ref<const Json::array_t&>()) {
        if (!first) sink.append(',');
        first = false;
        write_value(sink, item);
      }
      sink.append(']');
      return;
    }
    case Json::value_t::string:
      return write_string(sink, value.get_ref<const std::string&>());
    case Json::value_t::null:
      return sink.append("null");
    case Json::value_t::boolean:
      return sink.append(value.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return write_integer(sink, value.get<Json::number_integer_t>());
    case Json::value_t::number_unsigned:
      return write_integer(sink, value.get<Json::number_unsigned_t>());
    default:
      // Floats and binary: nlohmann's own formatting is the reference.
      return sink.append(value.dump());
  }
}

}  // namespace

std::string write_json(const Json& value) {
  Sink sink(estimated_size(value));
  write_value(sink, value);
  return std::move(sink).take();
}

}  // namespace vessa
