/*
 * Checks MediaRef::valid against a table of references, each with the answer valid must give. The
 * table expects a reference to pass when the id is 64 lowercase hex digits, the type is one of
 * five image and five audio types compared byte for byte, the kind is the word before the type's
 * slash, and the name is 1 to 512 bytes of UTF-8 free of slash, brackets, angle brackets,
 * backslash, line feed, carriage return and NUL.
 */
#include "core/media/ref.h"

#include <gtest/gtest.h>

#include <string>

namespace vessa::test {
namespace {

using media::MediaRef;

// Sixty-four lowercase hex digits: a well-formed id for every case that tests another field.
const std::string id = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";

struct Case {
  // The reference under test; its four fields are the id, name, type and kind, in that order.
  MediaRef ref;
  // What valid() must return for that reference.
  bool valid;
};

// Names are counted in bytes: "图" is 3 bytes of UTF-8, so 509 'n' plus it make 512 and pass, while
// 510 plus it make 513 and fail; "a\xff" fails because the byte 0xff never appears in UTF-8.
const Case cases[] = {
    {{id, "a.png", "image/png", "image"}, true},
    {{id, "a", "image/jpeg", "image"}, true},
    {{id, "a", "image/gif", "image"}, true},
    {{id, "a", "image/webp", "image"}, true},
    {{id, "a", "image/avif", "image"}, true},
    {{id, "a", "audio/mpeg", "audio"}, true},
    {{id, "a", "audio/wav", "audio"}, true},
    {{id, "a", "audio/mp4", "audio"}, true},
    {{id, "a", "audio/ogg", "audio"}, true},
    {{id, "a", "audio/x-m4a", "audio"}, true},
    // The kind must be the type's own.
    {{id, "a", "audio/x-m4a", "image"}, false},
    {{id, "a", "image/png", "audio"}, false},
    {{id, "a", "image/png", "Image"}, false},
    {{id, "a", "image/png", ""}, false},
    // Types compare exactly: no aliases, no case folding, no parameters.
    {{id, "a", "image/jpg", "image"}, false},
    {{id, "a", "image/PNG", "image"}, false},
    {{id, "a", "image/bmp", "image"}, false},
    {{id, "a", "audio/wav; codecs=1", "audio"}, false},
    {{id, "a", "audio/wav;", "audio"}, false},
    {{id, "a", " image/png", "image"}, false},
    {{id, "a", "", "image"}, false},
    // The id: 64 lowercase hex digits.
    {{std::string(64, 'f'), "a", "image/png", "image"}, true},
    {{std::string(64, 'F'), "a", "image/png", "image"}, false},
    {{id.substr(1), "a", "image/png", "image"}, false},
    {{id + "0", "a", "image/png", "image"}, false},
    {{"g" + id.substr(1), "a", "image/png", "image"}, false},
    {{"", "a", "image/png", "image"}, false},
    // The name: 1 to 512 bytes of UTF-8 without the forbidden characters.
    {{id, std::string(512, 'n'), "image/png", "image"}, true},
    {{id, std::string(513, 'n'), "image/png", "image"}, false},
    {{id, std::string(509, 'n') + "图", "image/png", "image"}, true},   // 512 bytes, 510 characters
    {{id, std::string(510, 'n') + "图", "image/png", "image"}, false},  // 513 bytes
    {{id, "", "image/png", "image"}, false},
    {{id, "my picture (1) #2.png", "image/png", "image"}, true},
    {{id, "图片.png", "image/png", "image"}, true},
    {{id, "a/b.png", "image/png", "image"}, false},
    {{id, "a[1].png", "image/png", "image"}, false},
    {{id, "a]", "image/png", "image"}, false},
    {{id, "a<b", "image/png", "image"}, false},
    {{id, "a>b", "image/png", "image"}, false},
    {{id, "a\\b", "image/png", "image"}, false},
    {{id, "a\nb", "image/png", "image"}, false},
    {{id, "a\rb", "image/png", "image"}, false},
    {{id, std::string("a\0b", 3), "image/png", "image"}, false},
    {{id, "a\xff", "image/png", "image"}, false},
};

TEST(MediaRef, ValidOnlyWhenEveryFieldIsWellFormedAndTypeAndKindAgree) {
  for (const auto& [ref, valid] : cases) {
    // The name is cut to 40 bytes in the message, since some names run to 513 bytes.
    EXPECT_EQ(ref.valid(), valid) << "id " << ref.id << ", name " << ref.name.substr(0, 40) << " (" << ref.name.size()
                                  << " bytes), type " << ref.type << ", kind " << ref.kind;
  }
}

}  // namespace
}  // namespace vessa::test
