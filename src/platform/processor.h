// SPDX-License-Identifier: MIT
// What the processor the program runs on has beyond what the build assumes,
// as the system reports it: asked once by the kernels that use it.
#ifndef BRINDLEX_PLATFORM_PROCESSOR_H_
#define BRINDLEX_PLATFORM_PROCESSOR_H_

namespace brindlex::platform {

// Whether the processor runs ARM's NEON (Advanced SIMD) instructions: always
// on 64-bit ARM, where they are part of the architecture; on 32-bit ARM Linux
// when the kernel's hardware capabilities name them; never elsewhere.
bool ProcessorHasNeon();

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_PROCESSOR_H_
