#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "core/files/system.h"
#include "core/media/id.h"
#include "core/media/store.h"

namespace vessa::media {

shell::Answer read_draft_media(CallContext& context, Call& call) {
  const std::string& id = call.args.at(0).get_ref<const std::string&>();
  if (!valid_id(id)) return shell::Error{"附件标识无效"};
  std::filesystem::path path = directory(context.app) / id;

  // Non-blocking so a stray FIFO in the cache cannot hold a worker forever.
  files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return shell::Error{"草稿附件已缺失"};

  // One byte past the limit tells an oversized file from one of exactly 6 MiB.
  auto bytes = files::read_capped<shell::Bytes>(fd.get(), attachment_limit + 1);
  if (!bytes) return bytes.error();
  if (bytes->empty() || bytes->size() > attachment_limit) return shell::Error{"草稿附件大小无效"};
  return std::move(*bytes);
}

}  // namespace vessa::media
