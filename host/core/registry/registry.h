#pragma once
// The formatter package store: install, read, remove and the installed check.
#include <stop_token>
#include <string_view>

#include "core/app/command_table.h"
#include "core/registry/catalog.h"
#include "shell/shell.h"

namespace vessa::registry {

// The steps behind the commands, for a given package and endpoint.
// install: downloads (waiting for the network: call from a blocking task; a
// stop request kills the download), verifies, then replaces the stored file;
// any failure leaves the stored file as it was.
shell::Answer install(std::stop_token cancelled, const shell::App& app, const Package& package,
                      std::string_view base);
shell::Answer read(const shell::App& app, const Package& package);
shell::Answer remove(const shell::App& app, const Package& package);
bool installed(const shell::App& app, const Package& package);

// Command bodies, over the built-in catalog and the configured endpoint.
shell::Answer install_formatter(CallContext& context, Call& call);
shell::Answer read_formatter(CallContext& context, Call& call);
shell::Answer remove_formatter(CallContext& context, Call& call);
shell::Answer formatter_installed(CallContext& context, Call& call);

}  // namespace vessa::registry
