/*
 * Serves the app scheme from a vector of compiled-in assets: register_asset_scheme hands the
 * vector to WebKit as the handler's data, and serve looks up each request's path in it. A request
 * outside the app URL, or a path with no asset, gets 404. An exception from inflate gets 500 with
 * its text.
 */
#include "asset_scheme.h"

#include <exception>

#include "core/app/assets.h"
#include "origin.h"
#include "scheme_response.h"

namespace vessa::shell::gtk {

namespace {

const char* const plain_text = "text/plain; charset=utf-8";

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const std::vector<Asset>*>(data);
  const Asset* asset = is_app_url(webkit_uri_scheme_request_get_uri(request))
                           ? find_asset(assets, webkit_uri_scheme_request_get_path(request))
                           : nullptr;
  if (!asset) return finish(request, {404, plain_text, {}}, std::string("Not found"));
  try {
    finish(request, {200, std::string(asset->mime_type), {}}, inflate(*asset));
  } catch (const std::exception& error) {
    finish(request, {500, plain_text, {}}, std::string(error.what()));
  }
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const std::vector<Asset>& assets) {
  // No destroy notify is given, so WebKit holds only the pointer. The const_cast only fits the
  // gpointer parameter; serve reads the vector through a const reference.
  webkit_web_context_register_uri_scheme(context, app_scheme, serve, const_cast<std::vector<Asset>*>(&assets), nullptr);
}

}  // namespace vessa::shell::gtk
