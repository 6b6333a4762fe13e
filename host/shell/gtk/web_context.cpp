#include "web_context.h"

#include "origin.h"

namespace vessa::shell::gtk {

GPtr<WebKitWebContext> create_web_context(const std::filesystem::path& storage) {
  GPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", storage.c_str(), "base-cache-directory", (storage / "cache").c_str(), nullptr));
  GPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // Secure: the page needs a secure context (crypto.subtle). CORS-enabled:
  // fetch works across them. Not "local": that would break fetch.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  for (const char* scheme : {app_scheme, ipc_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  return context;
}

}  // namespace vessa::shell::gtk
