#include "log/block_marks.h"

namespace brindlex {

std::vector<BlockKernel> BlockKernelsOfThisProcessor() {
  std::vector<BlockKernel> kernels;
  for (const BlockKernel kernel : {PortableBlockKernel(), Sse2BlockKernel(), Avx2BlockKernel()}) {
    if (kernel != nullptr) kernels.push_back(kernel);
  }
  return kernels;
}

BlockKernel FastestBlockKernel() {
  static const BlockKernel fastest = BlockKernelsOfThisProcessor().back();
  return fastest;
}

}  // namespace brindlex
