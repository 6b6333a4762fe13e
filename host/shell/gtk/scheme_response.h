#pragma once
// Answers to web view scheme requests, always with an explicit Content-Type.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace vessa::shell::gtk {

struct SchemeReply {
  guint status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The body buffer moves into the response; no copy of large answers.
void finish(WebKitURISchemeRequest* request, const SchemeReply& reply, std::string body);
void finish(WebKitURISchemeRequest* request, const SchemeReply& reply, Bytes body);

}  // namespace vessa::shell::gtk
