/*
 * Checks that is_software sorts names as GL_RENDERER reports them into CPU rasterizers and
 * hardware GPUs, using a table of real strings.
 */
#include "core/app/gl_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vessa::gl_renderer {
namespace {

struct Case {
  std::string renderer;
  bool software;
};

// Names as GL_RENDERER reports them on real systems.
TEST(GlRenderer, TellsCpuRenderersFromGpus) {
  const std::vector<Case> cases{
      {"llvmpipe (LLVM 15.0.7, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"zink Vulkan 1.3(llvmpipe (LLVM 17.0.6, 256 bits) (MESA_LLVMPIPE))", true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},
      {"LLVMPIPE (LLVM 18.1.8, 128 bits)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 17.0.6, DRM 3.54, 6.6.10)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"virgl (NVIDIA GeForce GTX 1080)", false},
      {"D3D12 (NVIDIA GeForce RTX 3060)", false},
      {"", false},
  };
  // Case and position don't decide the result. An uppercase LLVMPIPE counts as software, and so
  // does a CPU renderer nested inside zink or ANGLE. D3D12 or virgl wrapping a real GPU does not,
  // and neither does an empty name.
  for (const auto& [renderer, software] : cases) EXPECT_EQ(is_software(renderer), software) << renderer;
}

}  // namespace
}  // namespace vessa::gl_renderer
