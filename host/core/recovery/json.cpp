/*
 * Converts workspace records to and from JSON. Reading walks the value with take_* helpers, each
 * of which checks a type and moves strings out. Any mismatch throws a Refusal carrying the Where
 * path, and read_snapshot and read_workspace_file catch it and return an error, so the first bad
 * value ends the read. Writing builds objects key by key with to_json overloads, where a
 * Checkpoint adds "binding" after its draft's keys. workspace_json wraps the tabs for both record
 * kinds.
 */
#include "core/recovery/json.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/json/read.h"
#include "core/json/object.h"
#include "core/json/write.h"

namespace vessa::recovery {

namespace {

using shell::Json;

// A record that does not have the workspace's shape; becomes the error text.
struct Refusal {
  std::string text;
};

// Where a value sits, as "workspace.tabs[2].media[0]"; spelled out only for a message.
struct Where {
  const Where* parent;
  std::string_view key;  // empty for a list item
  std::size_t index = 0;

  // Built only when refusing: each level prepends its parent's text. For item 2 of tabs this gives
  // "workspace", then ".tabs", then "[2]", which makes "workspace.tabs[2]".
  std::string text() const {
    std::string head = parent ? parent->text() : std::string();
    if (key.empty()) return head + "[" + std::to_string(index) + "]";
    // A root key gets no dot before it.
    return parent ? head + "." + std::string(key) : std::string(key);
  }
};

// Marked noreturn, so callers such as object_at return the value only after their check has
// passed.
[[noreturn]] void refuse(const Where& where, std::string_view problem) {
  throw Refusal{where.text() + ": " + std::string(problem)};
}

Json& object_at(Json& value, const Where& where) {
  if (!value.is_object()) refuse(where, "expected an object");
  return value;
}

// nullptr when the key is missing.
Json* find(Json& object, std::string_view key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

Json& required(Json& object, const Where& where, std::string_view key) {
  Json* value = find(object, key);
  if (!value) refuse(where, "missing key \"" + std::string(key) + "\"");
  return *value;
}

std::string take_text(Json& value, const Where& where) {
  if (!value.is_string()) refuse(where, "expected a string");
  // Moves the string out of the JSON, so each value can be taken only once.
  return std::move(value.get_ref<std::string&>());
}

// Missing and null both mean absent.
std::optional<std::string> take_text_or_null(Json* value, const Where& where) {
  // Example: a missing key and "source": null both give nullopt, while "source": 3 is refused as
  // not a string.
  if (!value || value->is_null()) return std::nullopt;
  return take_text(*value, where);
}

bool take_bool(Json& value, const Where& where) {
  if (!value.is_boolean()) refuse(where, "expected a boolean");
  return value.get<bool>();
}

// The reader makes every integer from 0 up unsigned; values built in code may be signed.
bool is_natural(const Json& value) {
  // Example: 5 read from text is unsigned and passes, while Json(-1) built in code is a signed
  // integer and fails the second test.
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

std::uint64_t take_unsigned(Json& value, const Where& where) {
  if (!is_natural(value)) refuse(where, "expected an unsigned 64-bit integer");
  return value.get<std::uint64_t>();
}

std::optional<SessionId> take_session_or_null(Json* value, const Where& where) {
  if (!value || value->is_null()) return std::nullopt;
  // Values above SessionId's maximum are refused instead of being truncated by the cast below.
  if (!is_natural(*value) || value->get<std::uint64_t>() > std::numeric_limits<SessionId>::max())
    refuse(where, "expected an unsigned 32-bit integer or null");
  return static_cast<SessionId>(value->get<std::uint64_t>());
}

// A missing list is an empty one; null is not a list.
template <class Read>
auto take_list(Json* value, const Where& where, Read read_item) {
  // The item type is whatever read_item returns, so one template serves tabs, media references and
  // the missing names.
  std::vector<decltype(read_item(std::declval<Json&>(), where))> items;
  if (!value) return items;
  if (!value->is_array()) refuse(where, "expected a list");
  auto& array = value->get_ref<Json::array_t&>();
  items.reserve(array.size());
  // Each item's Where points at the list's Where, so the item is named "[i]" under the list key.
  for (std::size_t i = 0; i < array.size(); ++i) items.push_back(read_item(array[i], Where{&where, {}, i}));
  return items;
}

media::MediaRef take_media_ref(Json& value, const Where& where) {
  Json& object = object_at(value, where);
  // Each reference field is a required string; only its type is checked here.
  auto field = [&](std::string_view key) { return take_text(required(object, where, key), Where{&where, key}); };
  media::MediaRef ref;
  ref.id = field("id");
  ref.name = field("name");
  ref.type = field("type");
  ref.kind = field("kind");
  return ref;
}

Draft take_draft(Json& value, const Where& where) {
  Json& object = object_at(value, where);
  auto at = [&](std::string_view key) { return Where{&where, key}; };
  Draft draft;
  draft.name = take_text(required(object, where, "name"), at("name"));
  draft.mode = take_text(required(object, where, "mode"), at("mode"));
  // source and nativeId may be missing or null; the other draft keys are required.
  draft.source = take_text_or_null(find(object, "source"), at("source"));
  draft.native_id = take_session_or_null(find(object, "nativeId"), at("nativeId"));
  draft.sample = take_bool(required(object, where, "sample"), at("sample"));
  draft.dirty = take_bool(required(object, where, "dirty"), at("dirty"));
  draft.line = take_unsigned(required(object, where, "line"), at("line"));
  draft.media = take_list(find(object, "media"), at("media"), take_media_ref);
  return draft;
}

std::optional<Binding> take_binding(Json* value, const Where& where) {
  if (!value || value->is_null()) return std::nullopt;
  Json& object = object_at(*value, where);
  Binding binding;
  binding.path = take_text(required(object, where, "path"), Where{&where, "path"});
  binding.saved_source = take_text_or_null(find(object, "saved_source"), Where{&where, "saved_source"});
  return binding;
}

Checkpoint take_checkpoint(Json& value, const Where& where) {
  // A checkpoint's draft keys and its binding sit in the same object.
  Draft draft = take_draft(value, where);
  return Checkpoint{std::move(draft), take_binding(find(value, "binding"), Where{&where, "binding"})};
}

template <class Tab, class Read>
Workspace<Tab> take_workspace(Json& value, Read read_tab) {
  const Where where{nullptr, "workspace"};
  Json& object = object_at(value, where);
  auto at = [&](std::string_view key) { return Where{&where, key}; };
  Workspace<Tab> workspace;
  // tabs is required, unlike the other lists, but it may be empty.
  workspace.tabs = take_list(&required(object, where, "tabs"), at("tabs"), read_tab);
  workspace.active = take_unsigned(required(object, where, "active"), at("active"));
  // take_text has the shape take_list expects of an item reader, so missing holds plain strings.
  workspace.missing = take_list(find(object, "missing"), at("missing"), take_text);
  return workspace;
}

Json optional_text(std::optional<std::string>&& text) { return text ? Json(std::move(*text)) : Json(nullptr); }

Json to_json(media::MediaRef&& ref) {
  Json object = object_of(4);
  object["id"] = std::move(ref.id);
  object["name"] = std::move(ref.name);
  object["type"] = std::move(ref.type);
  object["kind"] = std::move(ref.kind);
  return object;
}

Json to_json(Draft&& draft) {
  Json media = Json::array();
  for (auto& ref : draft.media) media.push_back(to_json(std::move(ref)));
  Json object = object_of(9);  // the draft's keys and a checkpoint's binding
  object["name"] = std::move(draft.name);
  object["mode"] = std::move(draft.mode);
  object["source"] = optional_text(std::move(draft.source));
  object["nativeId"] = draft.native_id ? Json(*draft.native_id) : Json(nullptr);
  object["sample"] = draft.sample;
  object["dirty"] = draft.dirty;
  object["line"] = draft.line;
  object["media"] = std::move(media);
  return object;
}

Json to_json(Checkpoint&& checkpoint) {
  Json object = to_json(std::move(checkpoint.draft));
  if (!checkpoint.binding) {
    // An unbound tab still writes "binding": null, so every tab has the same keys.
    object["binding"] = nullptr;
    return object;
  }
  Json binding = object_of(2);
  binding["path"] = std::move(checkpoint.binding->path);
  binding["saved_source"] = optional_text(std::move(checkpoint.binding->saved_source));
  object["binding"] = std::move(binding);
  return object;
}

template <class Tab>
Json workspace_json(Workspace<Tab>&& workspace) {
  Json tabs = Json::array();
  for (auto& tab : workspace.tabs) tabs.push_back(to_json(std::move(tab)));
  Json object = object_of(3);
  object["tabs"] = std::move(tabs);
  object["active"] = workspace.active;
  object["missing"] = std::move(workspace.missing);
  return object;
}

}  // namespace

shell::Result<Workspace<Draft>> read_snapshot(Json&& value) {
  try {
    // The take_* helpers can throw Refusal from anywhere in the walk; catching it here turns it
    // into the answer's error.
    return take_workspace<Draft>(value, take_draft);
  } catch (Refusal& refusal) {
    return shell::Error{std::move(refusal.text)};
  }
}

shell::Result<Workspace<Checkpoint>> read_workspace_file(std::string_view text) {
  auto parsed = read_json(text);
  // Text that is not JSON answers with the reader's own message; only shape errors come from
  // Refusal.
  if (auto* error = std::get_if<std::string>(&parsed)) return shell::Error{std::move(*error)};
  try {
    return take_workspace<Checkpoint>(std::get<Json>(parsed), take_checkpoint);
  } catch (Refusal& refusal) {
    return shell::Error{std::move(refusal.text)};
  }
}

Json to_json(Workspace<Draft> workspace) { return workspace_json(std::move(workspace)); }

// Both writers share workspace_json; only the file form is turned into text here.
std::string write_workspace_file(Workspace<Checkpoint> workspace) {
  return write_json(workspace_json(std::move(workspace)));
}

}  // namespace vessa::recovery
