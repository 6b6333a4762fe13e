#include "core/json/write.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "core/files/utf8.h"
#include "core/json/scan.h"

namespace vessa {

namespace {

using shell::Json;
using namespace json_scan;

// Strings are escaped in slices of this many bytes, so the room asked for each
// (six output bytes per input byte at worst) stays small.
constexpr std::size_t slice = 4096;

// The output text, written through raw cursors into one string that is
// reserved ahead and cut to length at the end. Room is made as it is asked
// for: the zeros a resize writes are then still in the cache when the text
// overwrites them.
class Sink {
 public:
  explicit Sink(std::size_t estimate) { text_.reserve(estimate); }

  // A cursor with room for `count` bytes; hand the moved cursor to commit().
  char* room(std::size_t count) {
    if (text_.size() - used_ < count) grow(count);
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

  std::string take() && {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  void grow(std::size_t count) { text_.resize(used_ + std::max(count, std::min(step, text_.capacity() - used_))); }

  // Room made at least this far ahead, within the reserved size: small
  // values then do not resize the text one by one.
  static constexpr std::size_t step = 4096;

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

constexpr int block = 32;

// Whether a byte of the block at `p` is escaped. Plain tests over a fixed
// count of bytes, which the compiler turns into a few vector compares.
bool needs_escape(const char* p) {
  unsigned char any = 0;
  for (int k = 0; k < block; ++k) {
    auto c = static_cast<unsigned char>(p[k]);
    any |= (c < 0x20) | (c == '"') | (c == '\\');
  }
  return any;
}

// Index of the first escaped byte in a block that holds one.
int first_escape(const char* p) {
  for (int at = 0;; at += 8) {
    if (std::uint64_t flags = escapes(load(p + at))) return at + first(flags);
  }
}

// Copies [p, stop) of valid UTF-8 to `out`, escaped. Only the escaped bytes
// stop the copy, so multibyte text goes through in whole blocks too.
char* copy_escaped(const char* p, const char* stop, char* out) {
  while (stop - p >= block) {
    std::memcpy(out, p, block);
    if (!needs_escape(p)) {
      p += block;
      out += block;
      continue;
    }
    int clean = first_escape(p);
    out = write_escape(out + clean, static_cast<unsigned char>(p[clean]));
    p += clean + 1;
  }
  // Short strings and the ends of long ones: a word at a time.
  while (stop - p >= 8) {
    std::uint64_t word = load(p);
    store(out, word);
    std::uint64_t flags = escapes(word);
    if (!flags) {
      p += 8;
      out += 8;
      continue;
    }
    int clean = first(flags);
    out = write_escape(out + clean, static_cast<unsigned char>(p[clean]));
    p += clean + 1;
  }
  for (; p < stop; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (is_special(c))
      out = write_escape(out, c);
    else
      *out++ = static_cast<char>(c);
  }
  return out;
}

// Whether `text` is valid UTF-8. Short strings, most keys and values, are
// checked inline: a call into the vectorised check costs more than they do.
bool is_valid(const std::string& text) {
  if (text.size() >= 64) return files::is_valid_utf8(text);
  for (const char *p = text.data(), *end = p + text.size(); p < end;) {
    if (end - p >= 8 && !(load(p) & highs)) {
      p += 8;
      continue;
    }
    if (!is_multibyte(*p)) {
      ++p;
      continue;
    }
    const char* run = p;
    p = skip_multibyte(p, end, end);
    if (p == run) return false;
  }
  return true;
}

void write_string(Sink& sink, const std::string& text) {
  // One check of the whole text up front, so the copy below only looks for
  // the bytes it escapes.
  if (!is_valid(text)) {
    // Text from our own code is valid UTF-8; for anything else nlohmann's
    // replacement of bad sequences is the behaviour to match.
    sink.append(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
    return;
  }
  sink.append('"');
  for (const char *p = text.data(), *end = p + text.size(); p < end;) {
    const char* stop = p + std::min<std::size_t>(slice, static_cast<std::size_t>(end - p));
    char* out = sink.room(6 * static_cast<std::size_t>(stop - p) + block);
    sink.commit(copy_escaped(p, stop, out));
    p = stop;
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
