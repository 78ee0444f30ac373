// Builds without a SIMD library have the scalar kernel only.
#include "solver/update_kernels.h"

namespace simeq::elimination {

std::span<const VectorKernel> vector_kernels() {
  return {};
}

StepKernel vector_kernel() {
  return nullptr;
}

}  // namespace simeq::elimination
